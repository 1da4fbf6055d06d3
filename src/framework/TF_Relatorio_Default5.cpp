/*
 * Lays out and prints a report page by page in units of 1/96 inch. Both salvaPdf and other callers
 * of imprime end in desenhaPagina, which draws header, body and footer in that order; derived
 * reports supply the body and the page count. The logo is loaded before painting, because the
 * drawing methods are const and only use what is already there.
 */
#include "framework/TF_Relatorio_Default5.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace framework {

TF_Relatorio_Default5::TF_Relatorio_Default5() = default;

// A4 less the margins leaves 190 x 277 mm, about 718 x 1047 units, which is where the size
// constants fit.
QPageLayout TF_Relatorio_Default5::layoutPagina() const {
    return QPageLayout(QPageSize(QPageSize::A4),
                       Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void TF_Relatorio_Default5::carregaLogotipo() {
    if (!QRImage1Enabled || logotipoLido_) return;
    // Set before the loader runs, so a failed load is not retried. A disabled image returns
    // earlier and can still load once enabled.
    logotipoLido_ = true;
    // A logo that cannot be read leaves the image empty, silently.
    if (CarregaLogotipo) {
        try {
            Logotipo = CarregaLogotipo();
        } catch (...) {
            Logotipo = QPixmap();
        }
    }
}

void TF_Relatorio_Default5::desenhaCabecalho(QPainter& p) const {
    if (QRImage1Enabled && !Logotipo.isNull()) {
        int h = AlturaLogotipo;
        // The width follows the logo's proportions up to 220: at height 61, a 300x100 image gets
        // 183, while 800x100 would need 488 and is squeezed to 220.
        int w = std::min(220, Logotipo.height() > 0 ? Logotipo.width() * h / Logotipo.height() : h);
        p.drawPixmap(QRect(1, 1, w, h), Logotipo);
    }
    QFont f = p.font();
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, TopoTitulo - 20, largura(), 24), Qt::AlignRight | Qt::AlignBottom, Titulo);
    if (LinhaCabecalho) p.drawLine(0, AlturaCabecalho - 2, largura(), AlturaCabecalho - 2);
}

void TF_Relatorio_Default5::desenhaRodape(QPainter& p, int pagina) const {
    // In portrait the body ends at 1047 - 22 = 1025, the line falls at 1027 and the text fills
    // 1030 to 1045, just inside the page.
    int topo = fimCorpo();
    if (LinhaRodape) p.drawLine(0, topo + 2, largura(), topo + 2);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    QRect linha(0, topo + 5, largura(), 15);
    auto texto = [&](int left, int width, const QString& t, Qt::Alignment a = Qt::AlignLeft) {
        p.drawText(QRect(left, linha.top(), width, linha.height()), a | Qt::AlignVCenter, t);
    };
    texto(0, 300, " KALVO - Sistemas Corporativos");
    texto(kLeftEmissao + DeslocamentoRodape, 55, "Emissão:");
    texto(kLeftEmissao + DeslocamentoRodape + 55, 140, Emissao.toString("dd/MM/yyyy HH:mm:ss"));
    texto(kLeftPagina + DeslocamentoRodape, 50, "Página:");
    texto(kLeftPagina + DeslocamentoRodape + 50, 65, QString::number(pagina + 1));
}

void TF_Relatorio_Default5::desenhaCorpo(QPainter&, int) const {}

// Save and restore keep the pen and fonts from leaking into the next page. The body starts with
// the title's bold 17-pixel font still set, so desenhaCorpo must choose its own.
void TF_Relatorio_Default5::desenhaPagina(QPainter& p, int pagina) const {
    p.save();
    p.setPen(Qt::black);
    desenhaCabecalho(p);
    desenhaCorpo(p, pagina);
    desenhaRodape(p, pagina);
    p.restore();
}

void TF_Relatorio_Default5::imprime(QPagedPaintDevice& device) {
    carregaLogotipo();
    // The layout has to be in place before begin opens the first page; newPage is then needed only
    // between pages.
    device.setPageLayout(layoutPagina());
    QPainter p;
    if (!p.begin(&device)) throw std::runtime_error("Não foi possível iniciar a impressão.");
    // Report units are 1/96 inch whatever the device's resolution.
    double escala = device.logicalDpiX() / 96.0;
    int total = paginas();
    for (int i = 0; i < total; ++i) {
        if (i > 0) device.newPage();
        p.save();
        // At 300 dpi the factor is 3.125, so 718 units span about 2244 device pixels.
        p.scale(escala, escala);
        desenhaPagina(p, i);
        p.restore();
    }
    p.end();
}

void TF_Relatorio_Default5::salvaPdf(const QString& caminho) {
    {
        // The inner block destroys the writer, which finishes the file before its size is checked
        // below.
        QPdfWriter pdf(caminho);
        pdf.setTitle(Titulo);
        pdf.setCreator("KALVO - Sistemas Corporativos");
        pdf.setResolution(300);
        imprime(pdf);
    }
    QFileInfo fi(caminho);
    if (!fi.exists() || fi.size() == 0)
        throw std::runtime_error("Não foi possível gravar o arquivo " + caminho.toStdString());
}

}  // namespace framework
