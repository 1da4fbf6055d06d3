/*
 * Modal search over a caller's SELECT, wrapped as a subquery so that a condition and an ordering
 * can be added around it. The statement is kept in parts; Open, a word search and a title click
 * change their parts and call reopen, which rebuilds and runs the whole. A database must be set
 * before Open, which blocks until the dialog closes and then reads the result from the current
 * row. Menu items, Enter and double click press the toolbar buttons, so a disabled button stops
 * them too.
 */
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

// Query stays null here, and Open throws until setDatabase has been called.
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
    // Set before the first open, so that the ROWID column is hidden again after every reopen,
    // whatever caused it.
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
    // Open selects an entry by its position from 1 (3 is "Contendo") and Predicado compares these
    // texts, so a change in order or wording must be carried to both.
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
    // Replaces the edit's standard context menu with PopupMenu2.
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

std::optional<TF_PesquisaGlobal5::Condicao> TF_PesquisaGlobal5::Predicado(const QString& operador,
                                                                          const QString& valor) {
    // The typed text is only ever a bound value: quotes, backslashes, line
    // breaks or comment markers in it cannot change the statement.
    const QString v = valor.trimmed();
    // Typing " ana " gives LIKE with %ana% for "Contendo", ana% for "Iniciado" and %ana for
    // "Finalizado"; the other operators get ana alone. Text made of blanks becomes %%, which
    // matches every value that is not null.
    if (operador == "Contendo") return Condicao{"LIKE", "%" + v + "%"};
    if (operador == "Iniciado") return Condicao{"LIKE", v + "%"};
    if (operador == "Finalizado") return Condicao{"LIKE", "%" + v};
    for (const char* op : {"=", "<", "<=", ">", ">=", "<>"})
        if (operador == op) return Condicao{op, v};
    // Also reached when no operator is selected; B_LocalizaClick then leaves the rows as they are.
    return std::nullopt;
}

void TF_PesquisaGlobal5::reopen() {
    // Built from its parts every time: the markers are never looked for in
    // a text that holds the caller's statement or anything typed.
    std::vector<std::string> lines = {"SELECT * FROM (", sql_, ") PESQUISA", kClausulaWhere};
    if (!condition_.empty()) lines.push_back(condition_);
    lines.push_back(kClausulaOrderBy);
    if (!order_.empty()) lines.push_back(order_);
    Query->close();
    Query->setSql(joinSqlLines(lines));
    // Parameters are bound again because the statement was just set anew. PESQUISA is taken by the
    // search, so the caller's own parameters need other names.
    for (const auto& [nome, valor] : params_) Query->setParam(nome, valor);
    if (!condition_.empty()) Query->setParam(kParametro, value_);
    Query->open();
}

hostdb::Value TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField,
                                       int DefaultOperator, pgStyle Style,
                                       const std::string& OrderField, Parametros Params) {
    if (!Query) throw std::logic_error("Pesquisa sem banco de dados");
    // Closes the query on every way out, exceptions included. The returned value is formed before
    // this destructor runs, so reading it from the open query is in order.
    struct CloseQuery {
        hostdb::Dataset& q;
        ~CloseQuery() { q.close(); }
    } closeQuery{*Query};

    // PostgreSQL before 16 wants a name for a subquery in FROM.
    sql_ = SQL;
    params_ = std::move(Params);
    // Drops the search of an earlier Open on the same dialog. The text in Word_Search is kept, and
    // FormShow selects it so that typing replaces it.
    condition_.clear();
    value_ = hostdb::Value();
    QString order = QString::fromStdString(OrderField).trimmed();
    // OrderField is quoted as one name, so it takes a single column, with no DESC or list of
    // columns.
    order_ = order.isEmpty()
                 ? std::string()
                 : "ORDER BY " + quotedColumn(Query->connection().backend(), order.toStdString());
    // Must run before the column list is filled below, since the field names come from the open
    // query.
    reopen();

    style_ = Style;
    bool words = Style == pgStyle::pgWordSearch;
    B_Localiza->setVisible(words);
    Panel1->setVisible(words);
    Pesquisar1->setEnabled(words);
    if (words) {
        ComboBox1->clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            ComboBox1->addItem(QString::fromStdString(Query->fieldName(i)));
        // DefaultField counts the query's fields with ROWID among them, so it is applied before
        // that entry is removed. With ROWID, CODIGO, NOME and a DefaultField of 3, NOME is
        // selected and stays selected when its index drops from 2 to 1.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (ComboBox1->itemText(i).toUpper() == "ROWID") {
                ComboBox1->removeItem(i);
                break;
            }
        // A DefaultOperator of 0 selects nothing, and a search then does nothing until the user
        // chooses an operator.
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        B_Localiza->setEnabled(!Word_Search->text().isEmpty());
    }

    // Null stands for a cancel, for no row to pick and for a ResultField outside 1 to the field
    // count; the caller cannot tell these apart, nor from a null in the picked row.
    if (execModal(this) != mrOk || !Query->isOpen() || !Query->hasCurrent()) return {};
    if (ResultField < 1 || ResultField > Query->fieldCount()) return {};
    return Query->value(ResultField - 1);
}

// ROWID is hidden in the grid but stays in the result, so Open can still return it.
void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        DBGrid1->setColumnHidden(
            c, QString::fromStdString(DBGrid1->columnField(c)).toUpper() == "ROWID");
}

void TF_PesquisaGlobal5::FormShow() {
    BaseForm::FormShow();
    // Open sets style_ before it shows the dialog, so the focus goes to the search text or, when
    // that panel is hidden, to the rows.
    if (style_ == pgStyle::pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

bool TF_PesquisaGlobal5::colunaDeTexto(const std::string& campo) const {
    // Read off the rows shown: the first value that is there tells; with
    // none, reading it as text is always safe.
    const int f = Query->fieldIndex(campo);
    // An unknown column has a negative index, skips the loop and counts as not text.
    for (int r = 0; f >= 0 && r < Query->recordCount(); ++r) {
        const hostdb::Value& v = Query->valueAt(r, f);
        if (!v.isNull()) return v.type() == hostdb::Value::Type::Text;
    }
    return false;
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    WaitCursor wait;
    // The column is one of the result's own, quoted as a name.
    if (ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly) < 0) return;
    auto predicado = Predicado(ComboBox2->currentText(), Word_Search->text());
    if (!predicado) return;
    QString column = QString::fromStdString(
        quotedColumn(Query->connection().backend(), ComboBox1->currentText().toStdString()));
    QString value = predicado->valor;
    // PostgreSQL has no LIKE, Upper or Lower for numbers and dates: the
    // column is read as text there (order comparisons stay on its own type).
    const bool comoTexto = predicado->operador == "LIKE" || !RadioIdentico->isChecked();
    // This looks at the rows now loaded, so it must come before reopen. The cast goes innermost,
    // giving Upper(CAST(... AS TEXT)), because Upper needs text to work on.
    if (comoTexto && Query->connection().backend() == hostdb::Backend::Postgres &&
        !colunaDeTexto(ComboBox1->currentText().toStdString()))
        column = "CAST(" + column + " AS TEXT)";
    // Changing both sides to the same case makes the comparison ignore case: "Contendo" with ana
    // on NOME becomes Upper(NOME) LIKE :PESQUISA, the name quoted and the value bound to %ANA%.
    // With RadioIdentico neither side is changed.
    if (RadioMaiuscula->isChecked()) {
        column = "Upper(" + column + ")";
        value = value.toUpper();
    } else if (RadioMinuscula->isChecked()) {
        column = "Lower(" + column + ")";
        value = value.toLower();
    }
    // The new condition replaces the last one, so each search starts from all the caller's rows
    // and does not narrow the previous result.
    condition_ = ("WHERE " + column + " " + predicado->operador + " :").toStdString() + kParametro;
    value_ = hostdb::Value(value.toStdString());
    reopen();

    // A single hit is accepted at once and closes the dialog. With several the first becomes
    // current, and with none the dialog stays open over an empty grid.
    if (Query->recordCount() == 1)
        B_OK->click();
    else if (Query->recordCount() > 1)
        Query->first();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    std::string field = DBGrid1->columnField(column);
    if (field.empty()) return;
    WaitCursor wait;
    // The clicked column replaces the ordering, while a search in force is kept because reopen
    // adds condition_ again. A second click on the same title does not reverse the order.
    order_ = "ORDER BY " + quotedColumn(Query->connection().backend(), field);
    reopen();
    DBGrid1->setSortState(column, true);
}

bool TF_PesquisaGlobal5::FormKeyPress(QKeyEvent* event) {
    // False passes the key on; Enter with Alt or Ctrl is not taken here.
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
    // With the focus on the rows, the next Enter picks one instead of searching again. The click
    // above runs the search to its end and may have closed the dialog on a single hit, hence the
    // test.
    if (isVisible()) DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

}  // namespace framework
