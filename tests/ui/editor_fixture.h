#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "image_builder.h"
#include "qt_printers.h"
#include "recorder.h"
#include "site_plan.h"
#include "ui/editor.h"
#include "ui/level_box.h"

namespace orvandel::testing {

// How long a wait for the window may take before it counts as failed: room
// for a machine whose cores are busy with other work and whose disk is slow to
// flush. A wait ends as soon as its condition holds.
inline constexpr int kPatienceMs = 120'000;

template <typename Condition>
bool WaitFor(Condition condition) {
  return QTest::qWaitFor(condition, kPatienceMs);
}

// A game folder holding a generated EU2.exe and its backup, and the editor
// window started on it with a recording reporter.
class EditorTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return game.path() + "/" + name; }

  // A test never waits on a person: a modal window still open at two checks
  // in a row, so for a whole interval, fails the test and is closed. One that
  // a check meets just opened is the test's to answer.
  void SetUp() override {
    watchdog.setInterval(kPatienceMs / 4);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      QWidget* const modal = QApplication::activeModalWidget();
      if (!modal || modal != modalSeen) {
        modalSeen = modal;
        return;
      }
      while (QWidget* open = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "modal " << open->metaObject()->className() << " left open";
        open->close();
      }
    });
    watchdog.start();
  }

  void Start(const ImagePlan& imagePlan = RealisticPlan(), const QString& firstArgument = {}) {
    plan = imagePlan;
    original = BuildImage(plan);
    ASSERT_TRUE(WriteFile(Path("EU2.exe"), original));
    ASSERT_TRUE(WriteFile(Path("EU2.backup.exe"), backup.value_or(original)));
    form = std::make_unique<Editor>(game.path(), firstArgument, &recorder);
    form->show();
    ASSERT_TRUE(WaitFor([this] { return form->State().Started; }));
    if (form->isVisible()) {
      QApplication::setActiveWindow(form.get());
      ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    }
  }

  QComboBox* Field(int k) const { return form->FieldBox(k); }
  LevelBox* Level(int k) const { return form->LevelBoxOf(k); }
  const EffectSetting& Effect(int k) const { return form->State().Effects[k]; }
  template <typename T>
  T* Control(const char* name) const {
    return form->findChild<T*>(name);
  }

  // Runs `act` on the modal widget of type T as soon as it is open.
  template <typename T>
  void WhenModalOpens(std::function<void(T*)> act) {
    modalWatch.disconnect();
    modalWatch.setInterval(10);
    QObject::connect(&modalWatch, &QTimer::timeout, [this, act] {
      if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
        modalWatch.stop();
        act(modal);
      }
    });
    modalWatch.start();
  }

  QTimer modalWatch;
  QTimer watchdog;
  QPointer<QWidget> modalSeen;
  QTemporaryDir game;
  ImagePlan plan;
  QByteArray original;
  // The backup Start writes, when it is not the game's own bytes.
  std::optional<QByteArray> backup;
  Recorder recorder;
  std::unique_ptr<Editor> form;
};

}  // namespace orvandel::testing
