#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "app/original_game.h"
#include "core/edit_state.h"
#include "core/reporter.h"

class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class QPushButton;

namespace orvandel {

class LevelBox;
class MessageBoxReporter;
class ScreenFit;

// The editor window: 26 effects in six groups, each a field box and a level
// box tied to its EffectSetting, and the buttons that load, apply and close.
class Editor : public QWidget {
  Q_OBJECT

 public:
  // exeDir is the folder of the game executable; firstArgument the program's
  // first command-line argument. Without a reporter the window shows modal
  // message boxes.
  Editor(QString exeDir, QString firstArgument, Reporter* reporter = nullptr);
  ~Editor() override;

  const EditState& State() const { return state_; }
  QComboBox* FieldBox(int effectIndex) const { return rows_.at(effectIndex).fieldBox; }
  LevelBox* LevelBoxOf(int effectIndex) const { return rows_.at(effectIndex).levelBox; }
  QLabel* LabelOf(int effectIndex) const { return rows_.at(effectIndex).label; }

  // The start-up: runs once, when the window is first shown.
  void StartUpOnFirstShow();
  void ShowSettings();
  void LoadSettingsClicked();
  void CloseClicked();
  void ApplyClicked();
  // The form's context menu: its items, also reached by their shortcuts.
  void SaveSettingsClicked();
  void ResetToOriginalClicked();
  void RestoreOriginalGameClicked();
  void BackUpGameClicked();

 signals:
  // The first start-up has ended: the game is open in the window, or it is
  // not and the window closes.
  void StartUpEnded(bool gameOpened);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new palette gives the marks a new colour.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Row {
    QLabel* label = nullptr;
    QComboBox* fieldBox = nullptr;
    LevelBox* levelBox = nullptr;
  };

  void BuildControls();
  void SetTabOrder();
  // The field rule and the level rule; every box's handler is one of these,
  // bound to its own row's effect.
  void FieldChanged(int effectIndex);
  void LevelChanged(int effectIndex);
  void CheckSilentRun();
  // Loads a settings file and fills the window from it, as "&Load settings"
  // does with the file chosen in its dialog.
  void LoadSettingsFile(const QString& path);

  // The context menu, with the form's actions: built once with the controls.
  void BuildMenu();
  // Tells over the save dialog why `path` is not taken, and returns true; or
  // returns false.
  bool RefuseSaveAs(QWidget& dialog, const QString& path);
  // The menu keys: the menu opens below the control once the key is handled.
  void RequestMenuBelow(QWidget* control);
  void OpenMenuBelow(QWidget* control);
  // Reads the backup and, unless the start-up has just read it, the game on
  // disk again: the original game's settings for the marks, and whether a
  // restore is offered. Once per menu opening, never per edit.
  void ExamineOriginalGame(GameRead read = GameRead::kAgain);
  // Marks each row whose setting differs from the original game's.
  void ShowMarks();
  void ShowMark(int effectIndex);
  // The label's colour and underline, as marked_ says.
  void PaintMark(int effectIndex);
  // The reset is offered where it would change the form.
  void OfferReset();
  // "Back up this game…" is in the menu only while the backup is no copy of
  // the game; the restore item, greyed then, says why in `whyNoCopy`.
  void OfferBackUp(const std::optional<QString>& whyNoCopy);
  // The one .ksr file a drag carries, if that is all it carries.
  static std::optional<QString> DraggedSettingsFile(const QMimeData* data);
  bool TakeDrag(QDropEvent* event);

  const QString exeDir_;
  const QString firstArgument_;
  std::unique_ptr<MessageBoxReporter> ownReporter_;
  Reporter& reporter_;
  EditState state_;
  // The game as resolved from exeDir_ when the start-up begins.
  GameFiles game_;

  std::array<Row, kEffectCount> rows_{};
  QPushButton* Button3 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button4 = nullptr;
  QString lastChosenFile_;
  QAction* saveAction_ = nullptr;
  QAction* resetAction_ = nullptr;
  QAction* restoreAction_ = nullptr;
  QAction* backUpAction_ = nullptr;
  bool gameOpen_ = false;  // the start-up has opened the game: the menu and drops work
  bool menuOpen_ = false;
  bool menuRequested_ = false;
  std::optional<OriginalGame> originalGame_;
  std::array<bool, kEffectCount> marked_{};
  // Where the game read at start-up holds a level beyond its box: what the
  // box cannot show, told in its description until the row is changed.
  std::array<QString, kEffectCount> beyondBox_{};
  // The link colour made readable on the window's palette; found when first needed.
  QColor markColour_;

  // Keeps the window on its screen; the form scrolls where it does not fit.
  ScreenFit* screenFit_ = nullptr;
  bool shownBefore_ = false;
  bool fillingAtStartUp_ = false;
};

}  // namespace orvandel
