#pragma once
// The starting rows of the custom-field tables. They come from a model
// source: the program's own built-in rows, or whatever a test supplies.
#include "schema/custom_field_tables.h"
#include "platform/db/connection.h"
#include <QList>
#include <QVariant>

namespace arq {

struct ModelValueRow {
    QVariant seqKey;
    QVariant columnKey;
    QVariant columnData;
};
struct ModelHeadingRow {
    QVariant columnKey;
    QVariant columnHeading;
};

class CustomFieldModelSource {
public:
    virtual ~CustomFieldModelSource() = default;
    // False (with the reason) when the model cannot be read at all.
    virtual bool open(db::DbError* error) const = 0;
    virtual bool valueRows(CustomFieldKind kind, QList<ModelValueRow>* rows, db::DbError* error) const = 0;
    virtual bool headingRows(CustomFieldKind kind, QList<ModelHeadingRow>* rows, db::DbError* error) const = 0;
};

// The program's model: eight heading rows "Column1" … "Column8" per kind,
// headed "Column1 Heading" … "Column8 Heading" (the names customStatsTable's
// columns are created with), and no values.
class BuiltInCustomFieldModel : public CustomFieldModelSource {
public:
    bool open(db::DbError* error) const override;
    bool valueRows(CustomFieldKind kind, QList<ModelValueRow>* rows, db::DbError* error) const override;
    bool headingRows(CustomFieldKind kind, QList<ModelHeadingRow>* rows, db::DbError* error) const override;
};

// The model the upgrade uses; nullptr restores the built-in one.
const CustomFieldModelSource& customFieldModelSource();
void setCustomFieldModelSource(const CustomFieldModelSource* source);

// Copies the model's rows into the custom-field tables, adding only the rows
// the tables lack (a heading per column key, a value per key and column key),
// so a second run adds nothing. With writeLog, writes the progress lines of
// the copy. False at the first row the database refuses, with the reason.
// Run it inside the caller's transaction.
bool uploadData(db::Connection& conn, const CustomFieldModelSource& model, bool writeLog,
                db::DbError* error = nullptr);

} // namespace arq
