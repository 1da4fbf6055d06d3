#pragma once
#include <QDateTime>
#include <QPageLayout>
#include <QPixmap>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace framework {

// The page of the module's printed reports: A4, 10 mm margins, the title and
// the company logo on top, the system's name, the emission time and the page
// number at the foot. Positions are in report units (1/96 inch), as the
// layouts were drawn: 718 units across a portrait page.
class TF_Relatorio_Default5 {
  public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5() = default;

    static constexpr int kLarguraRetrato = 718;
    static constexpr int kAlturaRetrato = 1047;

    QString Titulo = "Título do Relatório";  // QRLabel1
    bool QRImage1Enabled = true;
    QPixmap Logotipo;                          // QRImage1; empty when there is none
    std::function<QPixmap()> CarregaLogotipo;  // read once, before the first page
    QDateTime Emissao = QDateTime::currentDateTime();
    bool Paisagem = false;
    // How far the emission and page texts moved right (the landscape switch).
    int DeslocamentoRodape = 0;
    int AlturaCabecalho = 66;
    int TopoTitulo = 40;
    int AlturaLogotipo = 61;
    bool LinhaCabecalho = true;
    bool LinhaRodape = true;  // ShapeRodape

    int largura() const { return Paisagem ? kAlturaRetrato : kLarguraRetrato; }
    int altura() const { return Paisagem ? kLarguraRetrato : kAlturaRetrato; }
    QPageLayout layoutPagina() const;

    virtual int paginas() const { return 1; }
    // Draws page `pagina` (from 0) in report units, the origin at the margins.
    void desenhaPagina(QPainter& p, int pagina) const;

    // Every page onto a printer or a PDF writer.
    void imprime(QPagedPaintDevice& device);
    // The PDF file of the report; raises std::runtime_error when it cannot be written.
    void salvaPdf(const QString& caminho);

    // The text of the foot, as drawn (tests read the positions).
    static constexpr int kLeftEmissao = 390;
    static constexpr int kLeftPagina = 600;

  protected:
    static constexpr int kAlturaRodape = 22;
    // The area between the header and the footer.
    int topoCorpo() const { return AlturaCabecalho; }
    int fimCorpo() const { return altura() - kAlturaRodape; }
    virtual void desenhaCorpo(QPainter& p, int pagina) const;
    void carregaLogotipo();

  private:
    void desenhaCabecalho(QPainter& p) const;
    void desenhaRodape(QPainter& p, int pagina) const;
    bool logotipoLido_ = false;
};

}  // namespace framework
