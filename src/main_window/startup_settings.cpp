#include "main_window/startup_settings.h"

#include <cmath>
#include <limits>
#include <vector>

namespace arq {

QString startupIniValue(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

namespace {

// A whole number of the int range; a fraction is rounded half to even. The
// range is wide on purpose: a large screen gives sizes in twips far beyond
// 16 bits, and such a line must not end the reading of the options after it.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    const double r = std::nearbyint(d);
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(r);
}

class LineReader {
public:
    explicit LineReader(const QStringList& lines) : m_lines(lines) {}
    std::optional<QString> next()
    {
        if (m_pos >= m_lines.size())
            return std::nullopt;
        return m_lines.at(m_pos++);
    }

private:
    const QStringList& m_lines;
    int m_pos = 0;
};

// Reads one number line per target; a number of 0 or less is not applied.
// False at a missing line or one whose value is no whole number.
template <class Target> bool readNumbers(LineReader& in, const std::vector<Target*>& targets)
{
    for (Target* target : targets) {
        const auto line = in.next();
        if (!line)
            return false;
        const auto n = wholeNumber(startupIniValue(*line));
        if (!n)
            return false;
        if (*n > 0)
            *target = *n;
    }
    return true;
}

} // namespace

StartupIniRead parseStartupIni(const QStringList& lines, bool fileOpened)
{
    StartupIniRead r;
    if (!fileOpened)
        return r;
    LineReader in(lines);
    const auto first = in.next();
    if (!first)
        return r;
    const bool oldLayout = first->contains(QLatin1String("Window"));

    if (!oldLayout) {
        for (int i = 0; i < 6; ++i) {
            const auto line = in.next();
            if (!line)
                return r;
            const QString v = startupIniValue(*line);
            if (!v.isEmpty())
                r.tabCaptions[size_t(i)] = v;
        }
    }
    if (!readNumbers(in, std::vector<std::optional<int>*>{&r.height, &r.width, &r.left, &r.top, &r.windowState}))
        return r;
    if (!oldLayout) {
        std::vector<std::optional<int>*> places;
        for (auto& p : r.places)
            places.push_back(&p);
        if (!readNumbers(in, places))
            return r;
    }

    // Automatic Drop Down: off unless the value reads TRUE; the key is not checked.
    r.autoDropDown = false;
    {
        const auto line = in.next();
        if (!line)
            return r;
        const QString v = startupIniValue(*line);
        if (!v.isEmpty() && v.toUpper() == QLatin1String("TRUE"))
            r.autoDropDown = true;
    }
    // The other three: on unless their line names them and the value reads FALSE.
    struct { std::optional<bool>* target; const char* key; } onByDefault[] = {
        {&r.tabOnReturn, "On Ret"}, {&r.showCandRNote, "Show CandR"}, {&r.autoFitPicture, "Auto Fit"}};
    for (auto& o : onByDefault) {
        *o.target = true;
        const auto line = in.next();
        if (!line)
            return r;
        const QString v = startupIniValue(*line);
        if (line->contains(QLatin1String(o.key)) && !v.isEmpty() && v.toUpper() == QLatin1String("FALSE"))
            *o.target = false;
    }
    r.lastItemViewed = QStringLiteral("2");
    const auto line = in.next();
    if (line && line->contains(QLatin1String("Last Item")))
        r.lastItemViewed = startupIniValue(*line);
    if (r.lastItemViewed->isEmpty())
        r.lastItemViewed = QStringLiteral("1");
    return r;
}

QStringList formatStartupIni(const StartupIniValues& v)
{
    QStringList out;
    out << QStringLiteral("[Startup Options]");
    for (int i = 0; i < 6; ++i)
        out << QStringLiteral("Tab %1=%2").arg(i).arg(v.tabCaptions.value(i));
    out << QStringLiteral("Height=%1").arg(v.height) << QStringLiteral("Width=%1").arg(v.width)
        << QStringLiteral("Left=%1").arg(v.left) << QStringLiteral("Top=%1").arg(v.top)
        << QStringLiteral("Window State=%1").arg(v.windowState);
    const char* placeKeys[] = {"FrmMaintGridArrayL",  "FrmMaintGridArrayT",  "FrmMaintGridArrayH",
                               "FrmMaintGridArrayW",  "FrmMaintGridArray3L", "FrmMaintGridArray3T",
                               "FrmMaintGridArray3H", "FrmMaintGridArray3W", "FrmGridFormL",
                               "FrmGridFormT",        "FrmGridFormH",        "FrmGridFormW"};
    for (size_t i = 0; i < 12; ++i)
        out << QStringLiteral("%1=%2").arg(QLatin1String(placeKeys[i])).arg(v.places[i]);
    auto tf = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    out << QStringLiteral("Auto Drop Down=") + tf(v.autoDropDown)
        << QStringLiteral("Tab On Return=") + tf(v.tabOnReturn)
        << QStringLiteral("Show CandR Note=") + tf(v.showCandRNote)
        << QStringLiteral("Auto Fit Picture=") + tf(v.autoFitPicture);
    if (v.lastItemViewed)
        out << QStringLiteral("Last Item Viewed=") + *v.lastItemViewed;
    return out;
}

} // namespace arq
