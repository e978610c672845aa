#pragma once
// The report as one HTML page laid out by its format: a title, then a table
// with a header row of field names and one row per record, each optionally
// followed by the item's pictures. Texts and attribute values are escaped,
// style tags close in the reverse order they opened, picture paths become
// file URLs.
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace arq::db {
class Connection;
class Recordset;
}

namespace arq::wizard {

class classReportFormat;

// The pictures of an item (paths of its Picture rows in stored order).
using PictureLookup = std::function<QStringList(qint64 itemKey)>;
// Reads Picture.ItemPicture of an item with a bound key.
PictureLookup pictureLookup(db::Connection& conn);

// RRGGBB of a colour held with red in the lowest byte.
QString htmlColour(qint64 colour);
// The heading tag of a title size ("H1" … "H6"); empty when no number.
QString titleHeadingTag(const QString& size);
// The size attribute of a header or body font (begins with a blank).
QString fontSizeAttribute(const QString& size, bool* ok = nullptr);
// &, <, >, " and ' written as entities.
QString htmlEscape(const QString& text);
// A picture path as a file URL.
QString pictureUrl(const QString& path);

// Writes the page. The recordset is read from its first row to its last;
// with pictures, its BarCodeValue field gives the item key. Returns false
// with the reason in *error (a font size that is no number, pictures asked
// for without a BarCodeValue field, a failed write); the caller reports it.
bool writeHtmlReport(const classReportFormat& format, db::Recordset& rows, QIODevice& out,
                     const PictureLookup& pictures, QString* error);

// Writes the page to a file through a temporary name, so a failure leaves
// no half-written file. With no rows, nothing is written and *error says so.
bool writeHtmlReportFile(const classReportFormat& format, db::Recordset& rows, const QString& path,
                         const PictureLookup& pictures, QString* error);

} // namespace arq::wizard
