/*
 * Extends the single-window form with the consultation buttons. Only B_Localiza is connected here;
 * the actions of the detail, print and chart buttons are left to be connected elsewhere.
 */
#include "framework/TF_Consult_Form5.h"

#include "framework/DBGrid.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/TitleSort.h"
#include "framework/ToolBarPanel.h"

namespace framework {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
    setObjectName("F_Consult_Form5");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip("Fechar a janela");
    B_Localiza = Panel_ToolBar->addButton("B_Localiza", "&Localizar", "Localiza um registro");
    b_detalhe =
        Panel_ToolBar->addButton("b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado");
    b_imprime = Panel_ToolBar->addButton("b_imprime", "&Imprime", "Imprimir os dados da consulta");
    b_grafico = Panel_ToolBar->addButton("b_grafico", "&Gráfico", "Exibir o gráfico da consulta");
    b_grafico->hide();
    // The lambda calls a virtual method, so an override in a derived window runs without a new
    // connection.
    connect(B_Localiza, &QToolButton::clicked, this, guarded([this] { B_LocalizaClick(); }));
}

void TF_Consult_Form5::B_LocalizaClick() {
    // Losing the focus lets the focused control finish its input before an override that calls
    // this method goes on to search.
    if (QWidget* f = focusWidget()) f->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(DBGrid* grid, int column) {
    ordenaGradePorTitulo(grid, column, WhereMarkerRule::WhenNoOrderMarker);
}

}  // namespace framework
