#pragma once
// The default locale of a check that runs under another one.
#include <QLocale>

namespace arqtest {

// Makes a locale the default for the life of the guard and gives the one
// before back when it goes, also when a check failed on the way.
class DefaultLocaleGuard {
public:
    explicit DefaultLocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocaleGuard() { QLocale::setDefault(m_before); }
    DefaultLocaleGuard(const DefaultLocaleGuard&) = delete;
    DefaultLocaleGuard& operator=(const DefaultLocaleGuard&) = delete;

private:
    QLocale m_before;   // the default when the guard was made
};

} // namespace arqtest
