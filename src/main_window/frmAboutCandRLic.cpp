/*
 * Shows a fixed quotation and a column of links, built whole in the constructor from a local
 * table. Each table row becomes one LinkLabel, which is added to the layout and to lblURL in the
 * same order. showCandR creates the window and hands it to execOwnDialog to run.
 */
#include "main_window/frmAboutCandRLic.h"

#include "main_window/help/links.h"
#include "platform/widgets/own_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

frmAboutCandRLic::frmAboutCandRLic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAboutCandRLic"));
    setWindowTitle(QStringLiteral(" Arquebel- About C&R Licenses"));
    auto* v = new QVBoxLayout(this);

    QFont heading(QStringLiteral("Arial Black"));
    heading.setPointSizeF(11.25);
    lblReference = new QLabel(QStringLiteral("C and R Reference"), this);
    lblReference->setObjectName(QStringLiteral("lblReference"));
    lblReference->setFont(heading);
    v->addWidget(lblReference);

    txtQuotation = new QPlainTextEdit(this);
    txtQuotation->setObjectName(QStringLiteral("txtQuotation"));
    txtQuotation->setReadOnly(true);
    txtQuotation->setPlainText(
        QStringLiteral("\"A collector's license enables its holder to acquire curios or relics from outside\n"
                       "his or her State of residence and to dispose of them in interstate commerce.\"\n"
                       "\n"
                       "Federal Firearms Regulations Reference Guide, 2000, ATF P 5300.4(01-00), page 120"));
    txtQuotation->setFixedHeight(110);
    v->addWidget(txtQuotation);

    lblWebSites = new QLabel(QStringLiteral("Some Related Web Sites"), this);
    lblWebSites->setObjectName(QStringLiteral("lblWebSites"));
    lblWebSites->setFont(heading);
    v->addWidget(lblWebSites);

    // The key is a short name given to LinkLabel, not an address; two captions may share one, as
    // "candrList" does.
    struct Link {
        const char* caption;
        const char* key;
    };
    const Link links[] = {
        {"BATFE Firearms Curios and Relics Reference Page", "candrReference"},
        {"C and R Mailing List", "candrList"},
        {"C and R Listserver", "candrList"},
        {"Gunboards Home Page", "enthusiasts"},
        {"Civilian Marksmanship Program", "cmp"},
        {"Blue Book of Gun Values", "valueDatabase"},
        {"NRA", "nra"},
        {"GOA", "goa"},
        {"Arquebel Software", "home"},
    };
    // The bound must equal the number of table rows: a larger one reads past the array, a smaller
    // one drops the last links. The index is also the label's number and its place in lblURL.
    for (int i = 0; i < 9; ++i) {
        auto* l = new arq::LinkLabel(i, QLatin1String(links[i].caption), QLatin1String(links[i].key), this);
        // These two are hidden, not left out, so later links keep their index: "Gunboards Home
        // Page" stays at 3.
        if (i == 1 || i == 2)
            l->hide();
        v->addWidget(l);
        lblURL << l;
    }
    v->addStretch();
    resize(560, 380);
}

void frmAboutCandRLic::showCandR(QWidget* parent)
{
    arq::execOwnDialog(new frmAboutCandRLic(parent));
}
