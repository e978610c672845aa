#pragma once
// The look-up lists of the main window: the makers, countries, finishes,
// grips, storage places, importers, types, calibres, conditions, models,
// persons, appraisers, cities, identifications, states, zips and residence
// documents. One LookupLists holds every list's rows; the shell makes it,
// opens the lists as the collection opens, and hands it to the pages that
// fill combo boxes from them (the Description page, the party pages) and to
// the List Edits page, which edits them. A list is read once when it opens
// and read again (refresh) where its rows may have changed: after the List
// Edits page saved it, after an import, after a new person. Each refresh
// says changed.
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

namespace arq {

namespace db {
class Connection;
class Recordset;
}

// The lists, in the order the collection's closing closes them.
enum class LookupList {
    Manufacturer, Country, MetalFinish, StockOrGripType, StorageLocation, Importer, Type, CalOrGauge,
    Condition, Model, Person, Appraiser, City, Identification, State, Zip, ResidenceDocument
};

class LookupLists : public QObject {
    Q_OBJECT
public:
    explicit LookupLists(QObject* parent = nullptr);
    ~LookupLists() override;

    // Every list, in the closing order.
    static const QList<LookupList>& all();
    // The SELECT a list is read with.
    static QString sql(LookupList list);

    // The list's rows; nullptr before the collection's first opening and
    // after its closing.
    db::Recordset* recordset(LookupList list) const;
    // Every list becomes a new, closed recordset (the opening starts so:
    // a list whose step is not reached stays closed).
    void renew();
    // Reads the list on the connection; false when it cannot be read (the
    // recordset holds the error).
    bool open(LookupList list, db::Connection& conn);
    // Reads an open list again and says changed; false (and no changed)
    // when the list is not open or the read fails.
    bool refresh(LookupList list);
    // The collection's closing: the list is closed, then let go.
    void close(LookupList list);
    void release(LookupList list);

signals:
    // The list was read again: the combo boxes and person lists that show
    // it are filled again at the moments their owners keep.
    void changed(arq::LookupList list);

private:
    std::unique_ptr<db::Recordset>& slot(LookupList list);
    const std::unique_ptr<db::Recordset>& slot(LookupList list) const;

    std::array<std::unique_ptr<db::Recordset>, 17> m_rows;
};

} // namespace arq
