#!/usr/bin/env bash
# Takes the README's pictures of the main window connected to this machine, at 100 %
# and 200 % scale, and of the Help menu's three web dialogs (against a local lighttpd), on
# a virtual X display with a tray and (when installed) the openbox window manager for the
# window frame. Needs a built debug tree (build/debug; VELKARO_SCREENSHOT_BUILD=asan takes
# build/asan instead).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=build/${VELKARO_SCREENSHOT_BUILD:-debug}/tests/velkaro_gui_tests
[ -x "$tests" ] || { echo "make-screenshots: build the debug preset first" >&2; exit 1; }

shoot() {  # scale file screen
  xvfb-run -a -s "-screen 0 $3" bash -c '
    command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel \
      --height 24 >/dev/null 2>&1 &
    sleep 1
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR='"$1"' VELKARO_SCREENSHOT='"$PWD/$2"' \
      '"$tests"' --gtest_filter=DesktopEngineTest.ConnectingToLocalhostFillsTheWindow'
  echo "make-screenshots: wrote $2"
}

shoot 1 docs/main-window.png 1280x800x24
shoot 2 docs/main-window-200.png 2560x1600x24

# The update check, the communicator and the feedback form, as their tests leave them.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
  QT_QPA_PLATFORM=xcb VELKARO_SCREENSHOT_DIR='"$PWD/docs"' '"$tests"' \
    --gtest_filter=WebDialogsTest.ANewerVersionIsShownAsALinkWithItsHistory:WebDialogsTest.TheCommunicatorShowsTheMessageWithOrWithoutItsLink:FeedbackDialogTest.TheFormIsPostedAndTheDialogCloses'
echo "make-screenshots: wrote docs/update-check.png docs/communicator.png docs/feedback.png"
