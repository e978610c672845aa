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
class RowSource;

// The pictures of an item (paths of its Picture rows in stored order) into
// *paths; false with the reason in *error when they could not be read (the
// user stopped the reading, the database refused it).
using PictureLookup = std::function<bool(qint64 itemKey, QStringList* paths, QString* error)>;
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

// Writes the page. The rows are read forward, one at a time, each written
// as it is read, so a page of rows read straight from the database holds
// one row whatever their number; with pictures, the BarCodeValue column
// gives the item key. Returns false with the reason in *error (a font size
// that is no number, pictures asked for without a BarCodeValue field, rows
// or pictures that could not be read, a failed write); the caller reports it.
bool writeHtmlReport(const classReportFormat& format, RowSource& rows, QIODevice& out,
                     const PictureLookup& pictures, QString* error);
// The same over the rows of an open recordset, from its first to its last.
bool writeHtmlReport(const classReportFormat& format, const db::Recordset& rows, QIODevice& out,
                     const PictureLookup& pictures, QString* error);

// Writes the page to a file through a temporary name, so a failure leaves
// no half-written file. With no rows, nothing is written and *error says so.
bool writeHtmlReportFile(const classReportFormat& format, RowSource& rows, const QString& path,
                         const PictureLookup& pictures, QString* error);
bool writeHtmlReportFile(const classReportFormat& format, const db::Recordset& rows, const QString& path,
                         const PictureLookup& pictures, QString* error);

} // namespace arq::wizard
