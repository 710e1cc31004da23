#pragma once
// Every timer the launcher starts, with its period; all run on its one window.

#include "platform/windows.h"

constexpr UINT_PTR HoldTimer = 1; // a hold on the icon opens the menu
constexpr UINT HoldTimerMs = 250;
constexpr UINT_PTR ExitQuestionTimer = 10; // raises the exit question
constexpr UINT ExitQuestionTimerMs = 10;
