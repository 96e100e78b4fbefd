// Answers the modal dialogs of the window tests the way a user would, without ever waiting for ever.
//
// A single answer given by a timer does not always close a dialog: a file dialog still loading its
// folder ignores an accept, a button may not be enabled yet. So an answer is given again, every
// RetryMs, for as long as the dialog it was given to stays open; once that dialog is gone the answer
// is done. Should no dialog come up, or the answered one stay open, for BoundMs, the test fails and
// the dialog is rejected, so that the QDialog::exec() under test returns and the run goes on.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace TabrovikTest {

inline constexpr int kDialogRetryMs = 250;
inline constexpr int kDialogBoundMs = 20000;

// Closes a modal window that would not close by itself: a dialog is rejected, any other window closed.
inline void CloseStuckWindow(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window))
    dialog->reject();
  else
    window->close();
}

// Gives `answer` to the next modal dialog once it is up, again while that dialog stays open.
inline void Answer(std::function<void(QWidget*)> answer) {
  struct State {
    QPointer<QWidget> answered;
    QElapsedTimer sinceStart, sinceAnswer;
  };
  auto state = std::make_shared<State>();
  state->sinceStart.start();
  // Owned by the application: a timer still waiting when its test ends goes with the program, and ends itself at
  // its next tick once the dialog it answered is gone.
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(10);
  auto finish = [timer] {
    timer->stop();
    timer->deleteLater();
  };
  QObject::connect(timer, &QTimer::timeout, [state, answer, finish] {
    QWidget* modal = QApplication::activeModalWidget();
    if (state->answered.isNull() && state->sinceAnswer.isValid()) return finish();  // answered and gone
    if (state->answered && !state->answered->isVisible()) return finish();
    if (state->sinceStart.elapsed() > kDialogBoundMs) {
      ADD_FAILURE() << (state->answered ? "the answered dialog did not close" : "no dialog came up to answer");
      if (state->answered) CloseStuckWindow(state->answered);
      return finish();
    }
    if (!state->answered) {
      if (!modal) return;  // not up yet
      state->answered = modal;
    } else if (modal != state->answered || state->sinceAnswer.elapsed() < kDialogRetryMs) {
      return;  // the answered one is behind another window, or was answered a moment ago
    }
    state->sinceAnswer.start();
    answer(state->answered);
    if (state->answered.isNull() || !state->answered->isVisible()) finish();  // closed at once
  });
  timer->start();
}

// Calls `look` every 20 ms until it returns true (it found what it waits for and acted on it). Past the
// bound the test fails and every visible modal window is closed, so that the code under test returns.
inline void LookUntil(std::function<bool()> look) {
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  auto step = std::make_shared<std::function<void()>>();
  *step = [since, look, weak = std::weak_ptr<std::function<void()>>(step)] {
    if (look()) return;
    if (since->elapsed() > kDialogBoundMs) {
      ADD_FAILURE() << "what the test waited for never showed";
      while (QWidget* modal = QApplication::activeModalWidget()) {
        CloseStuckWindow(modal);
        if (QApplication::activeModalWidget() == modal) break;
      }
      return;
    }
    if (auto next = weak.lock()) QTimer::singleShot(20, [next] { (*next)(); });
  };
  // The chain keeps itself alive through the shared step until `look` is satisfied or the bound passes.
  QTimer::singleShot(0, [step] { (*step)(); });
}

}  // namespace TabrovikTest
