#pragma once
// What the window tests that press keys share: a window shown as the active one, and the wizard's step in sight.

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QWidget>
#include <QtTest/QTest>
#include <string>

#include "gui/FormTolge.h"
#include "gui/StepBar.h"

namespace TabrovikTest {

// Shows a window as the active one, as exec() shows a dialog: the window's shortcuts then take their keys.
inline void ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The objectName of the wizard's page that shows, and the step the bar marks, as "page step".
inline std::string StepShown(const Tabrovik::TFormTolge& form) {
  return form.Pages()->currentWidget()->objectName().toStdString() + " " +
         std::to_string(form.StepBar()->CurrentStep());
}

}  // namespace TabrovikTest
