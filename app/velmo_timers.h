#pragma once
// Every timer the calculator program starts, with its period: the ids are
// told apart per window, so each is listed under the window it runs on.

#include "platform/windows.h"

// The main window.
constexpr UINT_PTR DragTimer = 1; // the drag step
constexpr UINT DragTimerMs = 100;
constexpr UINT_PTR LongPressTimer = 2; // the long press on the display
constexpr UINT LongPressTimerMs = 500;
constexpr UINT_PTR ArrowTimer = 3; // the exchanger's source-line arrow
constexpr UINT ArrowTimerMs = 100;
// How long a key typed on the keyboard shows pressed at least; a key held
// down shows pressed until it comes up.
constexpr UINT_PTR KeyLookTimer = 4;
constexpr UINT KeyLookTimerMs = 100;
// While the window waits hidden for the launcher, it looks every so often
// whether there still is one to show it.
constexpr UINT_PTR LauncherWatchTimer = 5;
constexpr UINT LauncherWatchTimerMs = 2000;

// A thread timer, on no window: the system chooses its id, so it is asked for
// with none. It fires as soon as the queue is empty.
constexpr UINT_PTR FontWarmUpTimer = 0;
constexpr UINT FontWarmUpTimerMs = 1;

// The Settings page of the settings window repaints its painted overlays once
// the page's own controls have painted.
constexpr UINT_PTR OverlayTimer = 1;
constexpr UINT OverlayTimerMs = 10;
// A currency button of that page, on the button: the tap that closed the
// picker over it is not a press of the button.
constexpr UINT_PTR JustClosedTimer = 1;
constexpr UINT JustClosedTimerMs = 10;
