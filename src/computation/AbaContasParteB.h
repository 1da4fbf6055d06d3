#pragma once
#include <QWidget>
#include <functional>

#include "hostdb/Dataset.h"
#include "hostdb/routines/LalurLacs.h"

namespace framework {
class DBGrid;
class SpeedButton;
}  // namespace framework

namespace computation {

// The Part B accounts (M010) of one book of the computation: the sub-tab
// "M010 - Identificação da Conta na parte B" of the LALUR or LACS inner tab,
// a read-only list whose rows are edited in the account window.
class AbaContasParteB : public QWidget {
    Q_OBJECT
  public:
    using Livro = hostdb::routines::LalurLacs::Livro;
    // `fechada` answers whether the computation is closed now.
    AbaContasParteB(Livro livro, hostdb::Dataset& apuracao, std::function<bool()> fechada,
                    QWidget* parent = nullptr);
    ~AbaContasParteB() override;

    // The accounts of this book's tax ('I' or 'C'), with their standard code.
    hostdb::Dataset Q_M010;
    framework::DBGrid* CXG_M010;  // "CX_M010_Lacs" on the LACS tab
    framework::SpeedButton *B_AddM010, *B_ModM010, *B_ExcluiM010;

    // 'I' for the LALUR, 'C' for the LACS.
    const char* tributo() const;
    // Reopens the list for the computation shown.
    void prepara();
    void AtivaDesativaBotoes();

    void B_AddM010Click();
    void B_ModM010Click();
    void B_ExcluiM010Click();
    void Q_M010AfterInsert();
    void Q_M010BeforePost();

  private:
    bool temLinha() const;

    Livro livro_;
    hostdb::Dataset& apuracao_;
    std::function<bool()> fechada_;
    int ouvinte_ = 0;
};

}  // namespace computation
