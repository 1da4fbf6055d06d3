#include "framework/TF_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <stdexcept>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/SqlMarkers.h"
#include "framework/ToolBarPanel.h"
#include "framework/WaitCursor.h"

namespace framework {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : BaseForm(parent) {
    build();
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(hostdb::Connection& database, QWidget* parent)
    : BaseForm(parent) {
    build();
    setDatabase(database);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::setDatabase(hostdb::Connection& database) {
    Query = std::make_unique<hostdb::Dataset>(database);
    Query->afterOpen = [this](hostdb::Dataset&) { QueryAfterOpen(); };
    DBGrid1->setDataset(Query.get());
}

void TF_PesquisaGlobal5::build() {
    setObjectName("F_PesquisaGlobal5");
    setWindowTitle("Pesquisa ");
    KeyPreview = true;
    resize(640, 420);

    Panel_ToolBar = new ToolBarPanel(this, "ToolBar2");
    mainLayout()->insertWidget(0, Panel_ToolBar);
    B_OK = Panel_ToolBar->addButton("B_OK", "&OK");
    B_Cancela = Panel_ToolBar->addButton("B_Cancela", "&Cancela");
    B_Localiza = Panel_ToolBar->addButton("B_Localiza", "&Localizar", "Localiza um registro");
    B_Localiza->setEnabled(false);
    B_Tabela = Panel_ToolBar->addButton("B_Tabela", "&Tabela");
    B_Tabela->hide();

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    RadioMaiuscula = new QRadioButton("&Maiúsculas", Panel1);
    RadioMaiuscula->setObjectName("RadioMaiuscula");
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton("Mi&núsculas", Panel1);
    RadioMinuscula->setObjectName("RadioMinuscula");
    RadioIdentico = new QRadioButton("&Idêntico", Panel1);
    RadioIdentico->setObjectName("RadioIdentico");
    for (QWidget* w : std::initializer_list<QWidget*>{
             ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula, RadioIdentico})
        row->addWidget(w);
    row->setStretchFactor(Word_Search, 1);
    body()->addWidget(Panel1);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    body()->addWidget(DBGrid1, 1);
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->OnTitleClick = [this](int column) { DBGrid1TitleClick(column); };

    PopupMenu1 = addPopupMenu("PopupMenu1");
    Pesquisar1 = addMenuItem(PopupMenu1, "Pesquisar1", "&Localizar", QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName("N1");
    // Enter is handled by FormKeyPress: in the search text it searches, elsewhere it picks.
    OK1 = addMenuItem(PopupMenu1, "OK1", "OK");
    Cancela1 = addMenuItem(PopupMenu1, "Cancela1", "Cancela", QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Localizar1 = new QAction("Localizar", this);
    Localizar1->setObjectName("Localizar1");
    PopupMenu2->addAction(Localizar1);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

    connect(B_OK, &QToolButton::clicked, this, guarded([this] { B_OKClick(); }));
    connect(B_Cancela, &QToolButton::clicked, this, guarded([this] { B_CancelaClick(); }));
    connect(B_Localiza, &QToolButton::clicked, this, guarded([this] { B_LocalizaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, guarded([this] { Pesquisar1Click(); }));
    connect(OK1, &QAction::triggered, this, guarded([this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, guarded([this] { Cancela1Click(); }));
    connect(Localizar1, &QAction::triggered, this, guarded([this] { Localizar1Click(); }));
    connect(Word_Search, &QLineEdit::textChanged, this, guarded([this] { Word_SearchChange(); }));
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    QString v = valor.trimmed();
    v.replace("'", "''");
    if (operador == "Contendo") return "LIKE '%" + v + "%' ";
    if (operador == "Iniciado") return "LIKE '" + v + "%' ";
    if (operador == "Finalizado") return "LIKE '%" + v + "' ";
    return operador + " '" + v + "' ";
}

void TF_PesquisaGlobal5::reopen(const std::string& sql) {
    Query->close();
    Query->setSql(sql);
    Query->open();
}

hostdb::Value TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField,
                                       int DefaultOperator, pgStyle Style,
                                       const std::string& OrderField) {
    if (!Query) throw std::logic_error("Pesquisa sem banco de dados");
    struct CloseQuery {
        hostdb::Dataset& q;
        ~CloseQuery() { q.close(); }
    } closeQuery{*Query};

    // PostgreSQL before 16 wants a name for a subquery in FROM.
    std::vector<std::string> lines = {"SELECT * FROM (", SQL, ") PESQUISA", kClausulaWhere,
                                      kClausulaOrderBy};
    QString order = QString::fromStdString(OrderField).trimmed();
    if (!order.isEmpty()) lines.push_back("ORDER BY " + quotedName(order.toStdString()));
    reopen(joinSqlLines(lines));

    style_ = Style;
    bool words = Style == pgStyle::pgWordSearch;
    B_Localiza->setVisible(words);
    Panel1->setVisible(words);
    Pesquisar1->setEnabled(words);
    if (words) {
        ComboBox1->clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            ComboBox1->addItem(QString::fromStdString(Query->fieldName(i)));
        ComboBox1->setCurrentIndex(DefaultField - 1);
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (ComboBox1->itemText(i).toUpper() == "ROWID") {
                ComboBox1->removeItem(i);
                break;
            }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        B_Localiza->setEnabled(!Word_Search->text().isEmpty());
    }

    if (execModal(this) != mrOk || !Query->isOpen() || !Query->hasCurrent()) return {};
    if (ResultField < 1 || ResultField > Query->fieldCount()) return {};
    return Query->value(ResultField - 1);
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        DBGrid1->setColumnHidden(
            c, QString::fromStdString(DBGrid1->columnField(c)).toUpper() == "ROWID");
}

void TF_PesquisaGlobal5::FormShow() {
    BaseForm::FormShow();
    if (style_ == pgStyle::pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    WaitCursor wait;
    auto lines = sqlLines(Query->sql());
    int where = lastLineWith(lines, kClausulaWhere);
    int order = lastLineWith(lines, kClausulaOrderBy);
    int at = where >= 0 ? where : (order >= 0 ? order : static_cast<int>(lines.size()));
    if (where >= 0)
        lines.erase(lines.begin() + where, lines.begin() + (order > where ? order : where + 1));

    QString column = QString::fromStdString(quotedName(ComboBox1->currentText().toStdString()));
    QString value = Word_Search->text();
    if (RadioMaiuscula->isChecked()) {
        column = "Upper(" + column + ")";
        value = value.toUpper();
    } else if (RadioMinuscula->isChecked()) {
        column = "Lower(" + column + ")";
        value = value.toLower();
    }
    QString condition = "WHERE " + column + " " + Predicado(ComboBox2->currentText(), value);
    lines.insert(lines.begin() + at, {kClausulaWhere, condition.toStdString()});
    reopen(joinSqlLines(lines));

    if (Query->recordCount() == 1)
        B_OK->click();
    else if (Query->recordCount() > 1)
        Query->first();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    std::string field = DBGrid1->columnField(column);
    if (field.empty()) return;
    WaitCursor wait;
    auto lines = sqlLines(Query->sql());
    int order = lastLineWith(lines, kClausulaOrderBy);
    if (order >= 0) lines.erase(lines.begin() + order, lines.end());
    lines.push_back(kClausulaOrderBy);
    lines.push_back("ORDER BY " + quotedName(field));
    reopen(joinSqlLines(lines));
    DBGrid1->setSortState(column, true);
}

bool TF_PesquisaGlobal5::FormKeyPress(QKeyEvent* event) {
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
        (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    if (focusWidget() == Word_Search)
        Localizar1Click();
    else
        OK1Click();
    return true;
}

void TF_PesquisaGlobal5::B_OKClick() {
    closeWith(mrOk);
}
void TF_PesquisaGlobal5::B_CancelaClick() {
    closeWith(mrCancel);
}
void TF_PesquisaGlobal5::DBGrid1DblClick() {
    B_OK->click();
}
void TF_PesquisaGlobal5::OK1Click() {
    B_OK->click();
}
void TF_PesquisaGlobal5::Cancela1Click() {
    B_Cancela->click();
}
void TF_PesquisaGlobal5::Pesquisar1Click() {
    B_Localiza->click();
}

void TF_PesquisaGlobal5::Localizar1Click() {
    B_Localiza->click();
    if (isVisible()) DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

}  // namespace framework
