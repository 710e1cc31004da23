#pragma once
// How the programs' windows are found: by class, and for some also by title.

#include "platform/types.h"

constexpr LPCWSTR CalculatorClass = u"VELMO_CALCULATOR";
constexpr LPCWSTR CalculatorTitle = u"Velmo";
constexpr LPCWSTR LauncherClass = u"VELMO_RESIDENT";
constexpr LPCWSTR DialogClass = u"Dialog";
constexpr LPCWSTR SettingsTitle = u"Velmo";
// The launcher's exit question is told apart from the settings window by its
// trailing space.
constexpr LPCWSTR ExitQuestionTitle = u"Velmo ";
constexpr LPCWSTR SipButtonClass = u"MS_SIPBUTTON";

// The names each program claims on the device to be its one copy there.
constexpr LPCWSTR CalculatorClaim = u"VELMO_CALCULATOR_COPY";
constexpr LPCWSTR LauncherClaim = u"VELMO_RESIDENT_COPY";

// Image names, started from the starter's own directory.
constexpr LPCWSTR CalculatorImage = u"Velmo";
constexpr LPCWSTR LauncherImage = u"VelmoIcon";
