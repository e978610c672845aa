/*
 * Keeps one process-wide opener in a function-local static; openUrl falls back to QDesktopServices
 * while that opener is empty.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>

namespace arq {

namespace {
UrlOpener& opener()
{
    static UrlOpener o;
    return o;
}
} // namespace

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }

bool openUrl(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace arq
