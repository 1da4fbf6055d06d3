#pragma once
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "computation/QuestoesSimNao.h"
#include "hostdb/Dataset.h"

class QLabel;

namespace framework {
class DBRadioGroup;
}

namespace computation {

// A tab of yes/no questions built from its table: per question a label
// ("lbl" + column) and a "Sim"/"Não" radio ("rdg" + column) bound to the column.
class PainelSimNao : public QWidget {
    Q_OBJECT
  public:
    PainelSimNao(const std::vector<QuestaoSimNao>& questoes, hostdb::Dataset* dados,
                 QWidget* parent = nullptr);

    framework::DBRadioGroup* radio(const std::string& coluna) const;
    QLabel* rotulo(const std::string& coluna) const;
    // Gives a radio new items (captions and stored values) and a new caption.
    void refazRadio(const std::string& coluna, const QString& caption, const QStringList& itens,
                    const QStringList& valores, int largura);

  private:
    std::map<std::string, framework::DBRadioGroup*> radios_;
    std::map<std::string, QLabel*> rotulos_;
};

}  // namespace computation
