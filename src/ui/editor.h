#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "core/edit_state.h"
#include "core/reporter.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;

namespace orvandel {

class LevelBox;
class MessageBoxReporter;

// The editor window: 26 effects in six groups, each a field box and a level
// box tied to its EffectSetting, and the buttons that load, apply and close.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // exeDir is the folder of the game executable; firstArgument the program's
  // first command-line argument. Without a reporter the window shows modal
  // message boxes.
  TForm1(QString exeDir, QString firstArgument, Reporter* reporter = nullptr);
  ~TForm1() override;

  const EditState& State() const { return state_; }
  QComboBox* FieldBox(int effectIndex) const { return rows_.at(effectIndex).fieldBox; }
  LevelBox* LevelBoxOf(int effectIndex) const { return rows_.at(effectIndex).levelBox; }

  // The start-up: runs once, when the window is first shown.
  void FormShow();
  void ShowSettings();
  void Button3Click();
  void Button4Click();
  void Button5Click();

 signals:
  // The first start-up has ended: the game is open in the window, or it is
  // not and the window closes.
  void StartUpEnded(bool gameOpened);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    QLabel* label = nullptr;
    QComboBox* fieldBox = nullptr;
    LevelBox* levelBox = nullptr;
  };

  void BuildControls();
  void SetTabOrder();
  // A new dialog for each load; the window keeps the last chosen file.
  std::unique_ptr<QFileDialog> CreateOpenDialog();
  // The field rule and the level rule; every box's handler is one of these,
  // bound to its own row's effect.
  void ComboBoxChange(int effectIndex);
  void SpinEditChange(int effectIndex);
  void CheckSilentRun();

  const QString exeDir_;
  const QString firstArgument_;
  std::unique_ptr<MessageBoxReporter> ownReporter_;
  Reporter& reporter_;
  EditState state_;

  std::array<Row, kEffectCount> rows_{};
  QPushButton* Button3 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button4 = nullptr;
  QString lastChosenFile_;

  bool shownBefore_ = false;
  bool fillingAtStartUp_ = false;
};

}  // namespace orvandel
