#!/usr/bin/env bash
# Takes the README's pictures of the main window connected to this machine, at 100 %
# and 200 % scale, of the View Log dialog, of the Fleet window on scripted hosts, of the
# Host List, Add Host, Rules and Add Rule
# dialogs as a first set-up fills them, of each page of the Global Settings sheet, of the
# Email page with its message dialog and wizard, and of the Help menu's three web dialogs
# (against a local lighttpd), on a virtual X display with
# a tray and (when installed) the openbox window manager for the window frame. Needs a
# built debug tree (build/debug), or the tree that VELKARO_BUILD names.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${VELKARO_BUILD:-build/debug}/tests/velkaro_gui_tests
[ -x "$tests" ] || { echo "make-screenshots: build the debug preset first" >&2; exit 1; }

shoot() {  # scale file screen variable test
  xvfb-run -a -s "-screen 0 $3" bash -c '
    command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel \
      --height 24 >/dev/null 2>&1 &
    sleep 1
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR='"$1"' '"$4"'='"$PWD/$2"' \
      '"$tests"' --gtest_filter='"$5"
  echo "make-screenshots: wrote $2"
}

main=DesktopEngineTest.ConnectingToLocalhostFillsTheWindow
shoot 1 docs/main-window.png 1280x800x24 VELKARO_SCREENSHOT "$main"
shoot 2 docs/main-window-200.png 2560x1600x24 VELKARO_SCREENSHOT "$main"
shoot 1 docs/log-viewer.png 1280x800x24 VELKARO_SCREENSHOT_LOG \
  LogViewerTest.OpensNewestFirstWithTheSummaryOfTheLog

# The host and rule dialogs, one picture per run of the set-up that fills them.
setup=DialogsEndToEndTest.AHostListWithARangeAndARuleSetUpInTheDialogsMailTheOperator
for shot in host-list:HOST_LIST add-host:ADD_HOST rules:RULES add-rule:ADD_RULE; do
  shoot 1 "docs/${shot%%:*}.png" 1280x800x24 "VELKARO_SCREENSHOT_${shot#*:}" "$setup"
done

# The Fleet window on three scripted hosts: one fine, one whose rule fired, one lost.
shoot 1 docs/fleet.png 1280x800x24 VELKARO_SCREENSHOT_FLEET \
  FleetWindowTest.TheRowsFollowTheScriptedHostsAsTheySample

# The settings pages, framed by openbox and taken with ImageMagick's import.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
  QT_QPA_PLATFORM=xcb VELKARO_SHEET_SCREENSHOTS='"$PWD/docs"' \
    '"$tests"' --gtest_filter=GlobalSheetTest.TheSheetHasItsFivePagesInOrder'
echo "make-screenshots: wrote docs/settings-*.png"

# The update check, the communicator and the feedback form, as their tests leave them.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
  QT_QPA_PLATFORM=xcb VELKARO_SCREENSHOT_DIR='"$PWD/docs"' '"$tests"' \
    --gtest_filter=WebDialogsTest.ANewerVersionIsShownAsALinkWithItsHistory:WebDialogsTest.TheCommunicatorShowsTheMessageWithOrWithoutItsLink:FeedbackDialogTest.TheFormIsPostedAndTheDialogCloses'
echo "make-screenshots: wrote docs/update-check.png docs/communicator.png docs/feedback.png"

# The Email page, the message dialog after its wizard, and the wizard's Settings page.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
  QT_QPA_PLATFORM=xcb VELKARO_SCREENSHOT_EMAIL_PAGE='"$PWD/docs/settings-email.png"' \
    VELKARO_SCREENSHOT_EMAIL_MESSAGE='"$PWD/docs/email-message.png"' \
    VELKARO_SCREENSHOT_EMAIL_WIZARD='"$PWD/docs/email-wizard.png"' '"$tests"' \
    --gtest_filter=EmailPageTest.ItIsTheSecondPage*:EmailMessageTest.EveryBoxOfEveryPageFillsBothBoxes'
echo "make-screenshots: wrote docs/settings-email.png docs/email-message.png docs/email-wizard.png"

# The History window after a minute of scripted samples through the engine and the rule
# evaluator, and the tray icon with TrayLoadIcon 1 on trayer (enlarged four times).
shoot 1 docs/history.png 1280x800x24 VELKARO_SCREENSHOT_HISTORY \
  HistoryWindowEngineTest.AMinuteOfSamplesWithARuleThatFires
export VELKARO_EXPECT_TRAY=1  # the test waits for trayer to take the icon
shoot 1 docs/tray-load.png 1280x800x24 VELKARO_SCREENSHOT_TRAY \
  RealTrayLoadIcon.TheTrayShowsTheLoadBars
