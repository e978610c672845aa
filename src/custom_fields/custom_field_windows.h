#pragma once
// The custom-field windows (the eight values of one item, picture, receipt
// or disposition) and the custom-heading windows (the eight headings of a
// record kind). Each kind has one window of each sort at a time; they are
// modeless and stay beside the main window. Each works on the collection's
// connection of the session it is handed, as it stood when the window
// opened: once the collection is reopened (or closed) the window stores
// nothing more. The values window reads and writes the record's values
// through a recordset of its own.
#include "schema/custom_field_tables.h"
#include "custom_fields/rules/custom_headings.h"
#include "platform/pending_holder.h"
#include "platform/refused_value.h"
#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace arq {
class CustomHeadingsKeeper;
class ReadRetry;
class OwnerClose;
class Session;
struct AuxRecordsets;
namespace db {
class Connection;
class Recordset;
}
}

// The texts that tell the four kinds apart.
struct CustomKindTexts {
    QString fieldsWindow;      // objectName, "frmCustomFirearmFields" …
    QString fieldsCaption;
    QString fieldsLabel1;
    QString fieldsLabel2;
    QString headingsWindow;    // "frmCustomFirearmHeadings" …
    QString headingsCaption;
    QString headingsLabel2;
    QString kindWord;          // "firearm" …
};
CustomKindTexts customKindTexts(arq::CustomFieldKind kind);

class frmCustomFields : public QDialog, public arq::PendingHolder {
    Q_OBJECT
public:
    // The boxes typed in and not stored, each through its FocusCommit.
    bool hasPending() const override;
    [[nodiscard]] arq::PendingValues storePending() override;

    // The window of one record: ownerKey is the key its values are stored
    // under (0 when there is no record), description the line that names it.
    // An item value is copied for the statistics through the main window's
    // custom headings (headings). recordsets: the main window's custom-field
    // recordsets, whose heading recordset a heading change reads again
    // (none: nothing to read again).
    frmCustomFields(arq::CustomFieldKind kind, qint64 ownerKey, const QString& description,
                    arq::Session& session, arq::CustomHeadingsKeeper& headings,
                    std::shared_ptr<arq::AuxRecordsets> recordsets = nullptr, QWidget* parent = nullptr);
    ~frmCustomFields() override;

    // Shows the kind's window, loading it for the record given when it is
    // not loaded; a loaded window is only brought to the front, unchanged.
    static frmCustomFields* showWindow(arq::CustomFieldKind kind, qint64 ownerKey, const QString& description,
                                       arq::Session& session, arq::CustomHeadingsKeeper& headings,
                                       std::shared_ptr<arq::AuxRecordsets> recordsets = nullptr);
    // The kind's loaded window, or nullptr.
    static frmCustomFields* loadedWindow(arq::CustomFieldKind kind);

    arq::CustomFieldKind kind() const { return m_kind; }
    qint64 ownerKey() const { return m_ownerKey; }

    // Shows the kind's headings again above the boxes; false, with the
    // labels as they were, when they could not be read.
    bool reloadHeadings();
    // The text of value box i (0 … 7) and setting it as the user would.
    QString boxText(int i) const;
    void setBoxText(int i, const QString& text);
    // Whether the headings and values were read: until they are, the boxes
    // take no typing and the window says they could not be read.
    bool valuesRead() const { return m_valuesRead; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblItem = nullptr;
    QPushButton* cmdColumnHeadings = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblNotRead = nullptr;   // shown while the values could not be read
    std::array<QLabel*, arq::kCustomFieldCount> lblHeading{};
    std::array<QWidget*, arq::kCustomFieldCount> txtCustom{};   // QLineEdit, 7 and 8 QPlainTextEdit

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Escape: the box being typed in takes its value back (FocusCommit);
    // else the window closes as by its Close button, storing every box and
    // staying open, with the refusal told, for a box refused.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Reads the headings and the values into the window; false, with the
    // cause in m_valuesError, when they could not be read.
    bool readAll();
    bool loadValues();
    // Enables the boxes that take typing now: none for a read-only user,
    // without a record or while the values were not read.
    void applyLocks();
    // Stores every box changed, each one whatever the others came to, and
    // tells each refusal; true when every box is stored. Without
    // retryRefused a box whose last store was refused is left pending.
    bool commitAll(bool retryRefused = true);
    // The store of box i (its FocusCommit's).
    arq::StoreResult storeBox(int i);
    // Box i as its refusal names it, as the window shows it: "The custom
    // field " and the text its label shows (the heading, or the label's
    // first caption while the kind has no heading for it), with the item.
    arq::RefusedValue refusedBox(int i, const arq::db::DbError& cause) const;
    // The record's value rows, opened at the first use; nullptr once the
    // window's connection is gone or when they cannot be read.
    arq::db::Recordset* values();

    arq::CustomFieldKind m_kind;
    qint64 m_ownerKey;
    arq::Session& m_session;
    arq::CustomHeadingsKeeper& m_headings;
    std::shared_ptr<arq::AuxRecordsets> m_recordsets;
    // The connection the window opened on; nullptr once the collection was
    // opened again.
    arq::db::Connection* m_conn;
    std::unique_ptr<arq::db::Recordset> m_values;
    arq::db::DbError m_valuesError;   // why the values' last opening failed
    bool m_valuesRead = false;
    arq::ReadRetry* m_retry = nullptr;
    arq::OwnerClose* m_close = nullptr;   // Close, Escape and the close box
    std::array<QString, arq::kCustomFieldCount> m_stored;
    bool m_storingAll = false;
};

class frmCustomHeadings : public QDialog, public arq::PendingHolder {
    Q_OBJECT
public:
    // The heading boxes typed in and not stored, each through its FocusCommit.
    bool hasPending() const override;
    [[nodiscard]] arq::PendingValues storePending() override;

    // An item heading renames its statistics column through the main
    // window's custom headings (headings); recordsets as in frmCustomFields.
    frmCustomHeadings(arq::CustomFieldKind kind, arq::Session& session, arq::CustomHeadingsKeeper& headings,
                      std::shared_ptr<arq::AuxRecordsets> recordsets = nullptr, QWidget* parent = nullptr);

    static frmCustomHeadings* showWindow(arq::CustomFieldKind kind, arq::Session& session,
                                         arq::CustomHeadingsKeeper& headings,
                                         std::shared_ptr<arq::AuxRecordsets> recordsets = nullptr);
    static frmCustomHeadings* loadedWindow(arq::CustomFieldKind kind);

    arq::CustomFieldKind kind() const { return m_kind; }
    // Whether the headings were read: until they are, the boxes take no
    // typing and the window says they could not be read.
    bool headingsRead() const { return m_headingsRead; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLabel*, arq::kCustomFieldCount> lblHeading{};
    std::array<QLineEdit*, arq::kCustomFieldCount> txtCustomHeading{};
    QPushButton* cmdClose = nullptr;
    QLabel* lblNotRead = nullptr;   // shown while the headings could not be read

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes as the Close button does (see frmCustomFields).
    void keyPressEvent(QKeyEvent* event) override;

private:
    arq::CustomFieldKind m_kind;
    arq::Session& m_session;
    arq::CustomHeadingsKeeper& m_headings;
    std::shared_ptr<arq::AuxRecordsets> m_recordsets;
    arq::db::Connection* m_conn;   // as in frmCustomFields
    arq::AuxHeadings m_stored;
    bool m_headingsRead = false;
    arq::ReadRetry* m_retry = nullptr;
    arq::OwnerClose* m_close = nullptr;   // as in frmCustomFields
    // Reads the headings into the boxes; false, with the cause in *error,
    // when they could not be read (the boxes then take no typing).
    bool readHeadings(arq::db::DbError* error);
    // The store of heading box i (its FocusCommit's).
    arq::StoreResult storeHeading(int i);
};
