#pragma once
// A report definition: the report query and the look of its web page
// (title, colours, fonts, table border, pictures), and its file: 29 lines of
// text, each value known by its line number.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace arq::wizard {

class classReportFormat {
public:
    // Colours hold red in the lowest byte, then green, then blue; 0 counts
    // as unset in the format window.
    bool blnShowPictures = false;
    qint16 tableInsideBorderThickness = 0;
    qint16 tableBorderThickness = 0;
    qint32 tableInsideBorderColor = 0;
    qint32 headerTextColor = 0;
    qint32 titleTextColor = 0;
    bool headerFontUnderline = false;
    bool headerFontItalic = false;
    bool headerFontBold = false;
    QString headerFontSize;
    QString headerFontType;
    bool titleFontUnderline = false;
    bool titleFontBold = false;
    bool titleFontItalic = false;
    QString titleFontSize;
    QString titleFontType;
    bool fontUnderline = false;
    bool fontBold = false;
    bool fontItalic = false;
    QString fontSize;
    QString FontType;
    qint32 tableBorderColor = 0;
    QString reportSQL;
    QString FileName;   // not stored in the file
    qint32 textColor = 0;
    qint32 tableBodyColor = 0;
    qint32 tableHeaderColor = 0;
    qint32 bgColor = 0;
    QString title;

    // The 29 lines of the file, without their line ends.
    QStringList fileLines() const;
    // The file's bytes: the lines, each ended by CR LF, in UTF-8.
    QByteArray fileBytes() const;

    // Writes the file named by FileName: to a temporary name first, renamed
    // over the target when complete, so a failure leaves any earlier file
    // as it was. A text value holding a line break is refused (it would
    // shift every later line). False with the reason in *error.
    bool saveToFile(QString* error = nullptr) const;

    // Reads the file named by FileName. The whole file is checked before
    // anything is taken: fewer than 29 lines, a colour or thickness that is
    // no number in its range, or a switch that is neither True, False nor a
    // number refuses it with the reason, and the definition keeps every
    // value it had. Lines after the 29th are ignored; line 1 is not checked.
    // Lines may end with CR LF, LF or CR.
    bool loadFromFile(QString* error = nullptr);
    // The same over bytes already read.
    bool loadFromBytes(const QByteArray& bytes, QString* error = nullptr);
};

// The forms of the file's values.
QString colourLine(qint64 value);   // " 255 " / "-5 "
QString switchLine(bool value);     // "True" / "False"

} // namespace arq::wizard
