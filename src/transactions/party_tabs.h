#pragma once
// Loading the current item's acquisition and disposition into the Receipt
// and Disposition tabs, the values each load remembers, and switching the
// tabs' fields on and off.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace arq {

// What each field of the party tabs showed after its tab's last load. A date
// without value is remembered as 1 January 1900.
struct PartyTabMemory {
    QString gstrOldRecName, gstrOldRecLic, gstrOldRecBusName, gstrOldPurchPrice, gstrOldRecStreet1,
        gstrOldRecStreet2, gstrOldRecCity, gstrOldRecState, gstrOldRecZip;
    QDateTime gdtOldRecDate;
    QString gstrOldDispName, gstrOldDispLic, gstrOldDispID, gstrOldDispBusName, gstrOldDispStreet1,
        gstrOldDispStreet2, gstrOldDispCity, gstrOldDispState, gstrOldDispZip, gstrOldDispAlienRes;
    QString gstrOldSalePrice;
    QDateTime gdtOldDispDate;
    // The PersonSeqKey of the record each tab shows (-1: no record, 0: no party yet);
    // the party's writers address its Person row by this key.
    qint64 recPersonKey = -1;
    qint64 dispPersonKey = -1;
};
PartyTabMemory& partyTabMemory();

// The date remembered for a picker without a date.
QDateTime noDateRemembered();

// Opens adoQryReceiptsRS on the item's receipt and shows it on the Receipt
// tab (or clears the tab when the item has none).
void loadReceipt(qint64 itemKey);
// The same for adoQryDispositionsRS and the Disposition tab.
void loadDisposition(qint64 itemKey);
// Shows the party of the current query row of a side ("rec" or "disp",
// letter case counting) and remembers the shown values; other texts do nothing.
void loadPartyFields(const QString& side);

// The edit rule: the access level allows editing, or the security entry of
// the menu is disabled.
bool editRuleAllows();
void enableReceiptFields();
void enableDispositionFields();
void clearReceiptFields();
void clearDispositionFields();

// True when either text, without its outer blanks, is not empty.
bool anyNameEntered(const QString& name, const QString& busName);
void showInvalidNameMessage();

// The person lists of the two tabs, filled from adoPersonRS (opened or
// requeried just before) into the tabs' combo boxes, caches and row numbers.
void loadComboRecName();
void loadComboDispName();

} // namespace arq
