/*
 * Lets the user enter filter conditions as rows and rewrites a list's SQL with them. Filtro drives
 * the work: it collects the list's fields and parameter values, runs the dialog, turns the rows
 * into condition lines and hands them to aplica, which tries the statement before the list gets
 * it. OK becomes true only at the end of aplica, and Filtra returns it. The rows live in
 * Q_Criterio_, and both the cell editor and the mouse cursor ask valorEditavel which values the
 * operator uses. instalaFiltroGlobal must run before a list's filter button can open the dialog.
 */
#include "framework/TF_FiltroGlobal2.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/SqlMarkers.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/ToolBarPanel.h"
#include "framework/WaitCursor.h"
#include "hostdb/Query.h"
#include "hostdb/SqlParams.h"

namespace framework {

namespace {

const char* kCriterioSql =
    "SELECT CAST(NULL AS VARCHAR(2)) AS conector, CAST(NULL AS VARCHAR(30)) AS campo,\n"
    "CAST(NULL AS VARCHAR(15)) AS operador, CAST(NULL AS VARCHAR(40)) AS valor1,\n"
    "CAST(NULL AS VARCHAR(40)) AS valor2\n"
    "WHERE 1 = 0";

// Grid column positions, compared with index.column(). The order must match the nomes array in the
// constructor.
enum Coluna { cConector, cCampo, cOperador, cValor1, cValor2 };

// Pick-only lists for the connector, field and operator columns; the value
// columns take text only while their row's operator uses them.
class CriterioDelegate : public QStyledItemDelegate {
  public:
    // The dialog is the parent and so deletes the delegate; a view does not take ownership of the
    // one it is given.
    explicit CriterioDelegate(TF_FiltroGlobal2* dialog)
        : QStyledItemDelegate(dialog), dialog_(dialog) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QStringList itens;
        switch (index.column()) {
            case cConector:
                itens = {"E", "OU"};
                break;
            case cCampo:
                itens = dialog_->campos();
                break;
            case cOperador:
                for (const auto& o : operadoresFiltro()) itens << QString::fromStdString(o);
                break;
            default:
                // A null editor tells the view that the cell cannot be edited now.
                if (!dialog_->valorEditavel(index.row(), index.column() == cValor1 ? 1 : 2))
                    return nullptr;
                return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(itens);
        // The choice counts at once, like a pick list.
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            // createEditor is const but the signal is not, hence the cast. Without this signal the
            // view would store the choice only when the editor closes.
            auto* self = const_cast<CriterioDelegate*>(this);
            emit self->commitData(combo);
        });
        return combo;
    }

  private:
    TF_FiltroGlobal2* dialog_;
};

}  // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(hostdb::Connection& database, QWidget* parent)
    : BaseForm(parent), Q_Criterio_(database, kCriterioSql) {
    setObjectName("F_FiltroGlobal2");
    setWindowTitle("Filtro");
    resize(640, 330);

    Panel_ToolBar = new ToolBarPanel(this);
    mainLayout()->insertWidget(0, Panel_ToolBar);
    B_OK = Panel_ToolBar->addButton("B_OK", "&OK");
    B_Cancela = Panel_ToolBar->addButton("B_Cancela", "&Cancela");

    auto* cabecalho = new QHBoxLayout;
    Label_Criterio = new QLabel("Critério de Seleção", this);
    Label_Criterio->setObjectName("Label_Criterio");
    QFont negrito = Label_Criterio->font();
    negrito.setBold(true);
    Label_Criterio->setFont(negrito);
    cabecalho->addWidget(Label_Criterio);
    cabecalho->addStretch(1);
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName("DBNavigator1");
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    B_NavInsere = new QToolButton(DBNavigator1);
    B_NavInsere->setObjectName("B_NavInsere");
    B_NavInsere->setText("+");
    B_NavInsere->setToolTip("Inserir registro");
    B_NavExclui = new QToolButton(DBNavigator1);
    B_NavExclui->setObjectName("B_NavExclui");
    B_NavExclui->setText("−");
    B_NavExclui->setToolTip("Excluir registro");
    nav->addWidget(B_NavInsere);
    nav->addWidget(B_NavExclui);
    cabecalho->addWidget(DBNavigator1);
    body()->addLayout(cabecalho);

    DBCtrlGrid1 = new DBGrid(this);
    DBCtrlGrid1->setObjectName("DBCtrlGrid1");
    DBCtrlGrid1->setDataset(&Q_Criterio_);
    // The three arrays below run in parallel, so a new column needs an entry in each, a higher
    // loop bound and a place in Coluna.
    std::vector<GridColumn> colunas(5);
    const char* nomes[] = {"conector", "campo", "operador", "valor1", "valor2"};
    // The connector and the second value go without a title.
    const char* titulos[] = {" ", "Campo", "Operador", "Valor", " "};
    const int larguras[] = {45, 190, 110, 130, 130};
    for (int i = 0; i < 5; ++i) {
        colunas[i].field = nomes[i];
        colunas[i].caption = QString::fromUtf8(titulos[i]);
        colunas[i].width = larguras[i];
    }
    DBCtrlGrid1->setColumns(colunas);
    DBCtrlGrid1->setItemDelegate(new CriterioDelegate(this));
    DBCtrlGrid1->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBCtrlGrid1->verticalHeader()->hide();
    DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
    // Eight criteria in view.
    DBCtrlGrid1->setMinimumHeight(DBCtrlGrid1->horizontalHeader()->sizeHint().height() +
                                  8 * DBCtrlGrid1->verticalHeader()->defaultSectionSize() + 4);
    // Without tracking, Qt sends mouse moves only while a button is held. The filter sits on the
    // viewport because that is the widget that receives a table's mouse events.
    DBCtrlGrid1->viewport()->setMouseTracking(true);
    DBCtrlGrid1->viewport()->installEventFilter(this);
    body()->addWidget(DBCtrlGrid1, 1);

    // Criteria live in memory only.
    Q_Criterio_.setUpdateObject({"/* inserido para permitir alterar */",
                                 "/* inserido para permitir inserir */",
                                 "/* inserido para permitir excluir */"});
    // A new row starts as a usable condition: if the list's first field is "codigo", it reads E,
    // codigo, IGUAL. A field that is already filled is kept.
    Q_Criterio_.afterInsert = [this](hostdb::Dataset& d) {
        d.setValue("conector", std::string("E"));
        d.setValue("operador", std::string("IGUAL"));
        if (d.value("campo").asString().empty()) d.setValue("campo", CampoDefault);
    };
    // The returned handle is kept because the destructor needs it to remove the listener, which
    // captures this.
    ouvinte_ = Q_Criterio_.addListener([this](hostdb::DataEvent e, const std::string& campo) {
        if (e == hostdb::DataEvent::FieldChanged && hostdb::toUpper(campo) == "OPERADOR")
            operadorMudou();
    });

    connect(B_OK, &QAbstractButton::clicked, this, guarded([this] { B_OKClick(); }));
    connect(B_Cancela, &QAbstractButton::clicked, this, guarded([this] { B_CancelaClick(); }));
    connect(B_NavInsere, &QAbstractButton::clicked, this, guarded([this] {
                if (!Q_Criterio_.isOpen()) Q_Criterio_.open();
                Q_Criterio_.append();
                DBCtrlGrid1->setFocus();
            }));
    connect(B_NavExclui, &QAbstractButton::clicked, this, guarded([this] {
                // Deleted without confirmation.
                if (Q_Criterio_.isOpen() && Q_Criterio_.hasCurrent()) Q_Criterio_.remove();
            }));
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() {
    Q_Criterio_.removeListener(ouvinte_);
    Q_Criterio_.afterInsert = nullptr;
}

// Clears values the new operator does not use: NULO drops both, ENTRE keeps both, the others keep
// the first. A row with ENTRE, 1 and 9 changed to IGUAL keeps 1 and loses 9.
void TF_FiltroGlobal2::operadorMudou() {
    // setValue raises change events of its own, and the flag stops a nested run.
    if (mudando_) return;
    mudando_ = true;
    std::string op = Q_Criterio_.value("operador").asString();
    if (op == "NULO") Q_Criterio_.setValue("valor1", hostdb::Value());
    if (op != "ENTRE") Q_Criterio_.setValue("valor2", hostdb::Value());
    mudando_ = false;
}

// The row is a grid row, and valor is 1 or 2. The rule must agree with operadorMudou, or a cell
// could take text that the next operator change treats differently.
bool TF_FiltroGlobal2::valorEditavel(int row, int valor) const {
    if (!Q_Criterio_.isOpen() || row < 0 || row >= Q_Criterio_.gridRowCount()) return false;
    std::string op = Q_Criterio_.gridValue(row, Q_Criterio_.fieldIndex("operador")).asString();
    return valor == 1 ? op != "NULO" : op == "ENTRE";
}

bool TF_FiltroGlobal2::Filtra(hostdb::Dataset& mainTable) {
    Filtro(mainTable);
    return OK;
}

void TF_FiltroGlobal2::B_OKClick() {
    // Posts the row still being typed, so that it counts as a record when criterios() reads them.
    // If post() throws, closeWith is not reached and the dialog stays open.
    if (Q_Criterio_.isOpen() && (Q_Criterio_.state() == hostdb::DatasetState::Edit ||
                                 Q_Criterio_.state() == hostdb::DatasetState::Insert))
        Q_Criterio_.post();
    closeWith(mrOk);
}

void TF_FiltroGlobal2::B_CancelaClick() {
    closeWith(mrCancel);
}

bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBCtrlGrid1->viewport() && event->type() == QEvent::MouseMove) {
        // A value the row's operator does not use shows the not-allowed cursor.
        QModelIndex i =
            DBCtrlGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        Qt::CursorShape forma = Qt::ArrowCursor;
        if (i.isValid() && (i.column() == cValor1 || i.column() == cValor2))
            forma = valorEditavel(i.row(), i.column() == cValor1 ? 1 : 2) ? Qt::IBeamCursor
                                                                          : Qt::ForbiddenCursor;
        DBCtrlGrid1->viewport()->setCursor(forma);
    }
    return BaseForm::eventFilter(watched, event);
}

// Columns are looked up by name once, then read by position for each record. The braces fill
// Criterio in order, so c must keep the order of its members.
std::vector<Criterio> TF_FiltroGlobal2::criterios() const {
    std::vector<Criterio> v;
    if (!Q_Criterio_.isOpen()) return v;
    auto col = [this](const char* n) { return Q_Criterio_.fieldIndex(n); };
    int c[5] = {col("conector"), col("campo"), col("operador"), col("valor1"), col("valor2")};
    for (int r = 0; r < Q_Criterio_.recordCount(); ++r) {
        auto s = [&](int k) { return Q_Criterio_.valueAt(r, c[k]).asString(); };
        v.push_back({s(0), s(1), s(2), s(3), s(4)});
    }
    return v;
}

TipoCampo TF_FiltroGlobal2::tipoDe(const hostdb::Dataset& MTable, int field) const {
    // The list's own rows tell the field's kind; a column with no value to
    // read compares as text.
    for (int r = 0; r < MTable.recordCount(); ++r) {
        // The first value that is not null decides. With null, null, 12 the continue moves the
        // loop on twice and the third row gives Numero.
        switch (MTable.valueAt(r, field).type()) {
            case hostdb::Value::Type::Null:
                continue;
            case hostdb::Value::Type::Integer:
            case hostdb::Value::Type::Floating:
                return TipoCampo::Numero;
            case hostdb::Value::Type::Date:
            case hostdb::Value::Type::DateTime:
                return TipoCampo::Data;
            default:
                return TipoCampo::Texto;
        }
    }
    return TipoCampo::Texto;
}

// OK is set to false before the dialog opens, so a cancel or an error in the criteria returns
// false and leaves the list's SQL untouched.
void TF_FiltroGlobal2::Filtro(hostdb::Dataset& MTable) {
    // 1. The field list.
    campos_.clear();
    for (int i = 0; i < MTable.fieldCount(); ++i)
        campos_ << QString::fromStdString(MTable.fieldName(i));
    CampoDefault = MTable.fieldCount() ? MTable.fieldName(0) : std::string();
    // 2. The query's parameter values.
    ParametersValues.clear();
    // Only the parameter names are wanted from the parser; its rewritten SQL is dropped. The
    // values are saved for aplica, which binds them to the trial query and sets them again after
    // changing the SQL.
    for (const auto& nome :
         hostdb::parseNamedParams(MTable.sql(), [](int) { return std::string("?"); }).names)
        ParametersValues.emplace_back(nome, MTable.param(nome));
    // Clears the saved values on every way out, exceptions included.
    struct Limpa {
        std::vector<std::pair<std::string, hostdb::Value>>& v;
        ~Limpa() { v.clear(); }
    } limpa{ParametersValues};
    // 3.-4.
    if (!Q_Criterio_.isOpen()) Q_Criterio_.open();
    Q_Criterio_.first();
    OK = false;
    if (execModal(this) != mrOk) return;

    std::vector<std::string> linhas;
    try {
        // The callback gives the kind of a field, or nothing for a name the list lacks. An empty
        // result shows the general message, while DataInvalida brings its own text.
        auto l = linhasCriterios(
            criterios(),
            [&](const std::string& campo) -> std::optional<TipoCampo> {
                int f = MTable.fieldIndex(campo);
                if (f < 0) return std::nullopt;
                return tipoDe(MTable, f);
            },
            MTable.connection().backend());
        if (!l) {
            messageDlg("Erro no Critério de Seleção!", MsgType::Error, mbOK);
            return;
        }
        linhas = std::move(*l);
    } catch (const DataInvalida& e) {
        messageDlg(QString::fromUtf8(e.what()), MsgType::Error, mbOK);
        return;
    }
    aplica(MTable, std::move(linhas));
}

void TF_FiltroGlobal2::aplica(hostdb::Dataset& MTable, std::vector<std::string> criterios) {
    // 5.-6. The filter's part and the ordering part of the statement.
    std::vector<std::string> trabalho = sqlLines(MTable.sql()), ordem;
    // Both positions are taken before any cut. The ordering goes first, so the filter cut below
    // cannot remove it.
    int b = lastLineWith(trabalho, kClausulaWhere);
    int n = lastLineWith(trabalho, kClausulaOrderBy);
    if (n > 0) {
        ordem.assign(trabalho.begin() + n, trabalho.end());
        trabalho.erase(trabalho.begin() + n, trabalho.end());
    }
    // If the ordering marker came first, b now lies past the end, and erasing from there would be
    // undefined.
    if (b > 0 && b < static_cast<int>(trabalho.size()))
        trabalho.erase(trabalho.begin() + b, trabalho.end());
    // 7.
    if (!criterios.empty()) {
        trabalho.push_back(kClausulaWhere);
        trabalho.push_back("WHERE ");
        trabalho.insert(trabalho.end(), criterios.begin(), criterios.end());
    }
    // 8. The statement must run before the list takes it.
    WaitCursor espera;
    bool valido = true;
    try {
        // The trial is run for its errors; its rows are not read. Criteria lines holding "codigo =
        // 5" make it end in WHERE, codigo = 5, AND 1 = 0. Without criteria there is no WHERE to
        // extend, so the false condition brings its own.
        hostdb::Query teste(
            MTable.connection(),
            joinSqlLines(trabalho) + "\n" + (criterios.empty() ? "WHERE 1 = 0" : "AND 1 = 0"));
        for (const auto& [nome, valor] : ParametersValues)
            if (teste.hasParam(nome)) teste.bind(nome, valor);
        teste.open();
        teste.close();
    } catch (const std::exception&) {
        valido = false;
    }
    if (!valido) {
        messageDlg("Erro no Critério de Seleção!", MsgType::Error, mbOK);
        return;
    }
    // 9.
    trabalho.insert(trabalho.end(), ordem.begin(), ordem.end());
    MTable.setSql(joinSqlLines(trabalho));
    // Parameters are set after the SQL that names them and before open() needs them. OK comes
    // last, so it stays false if open() throws.
    for (const auto& [nome, valor] : ParametersValues) MTable.setParam(nome, valor);
    MTable.open();
    OK = true;
}

// The dialog shares the list's connection and has the list as parent, but the caller owns it
// through the unique_ptr. Deleting it first is fine in Qt, since a child then leaves its parent.
void instalaFiltroGlobal() {
    setFiltroGlobalFactory([](TF_EntryGrid5& lista) -> std::unique_ptr<FiltroGlobal> {
        return std::make_unique<TF_FiltroGlobal2>(lista.MainTable.connection(), &lista);
    });
}

}  // namespace framework
