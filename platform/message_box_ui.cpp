/*
 * Supplies an empty message box presenter installer, so calling it changes nothing.
 */
#include "platform/window_internal.h"

namespace ce::detail {
void InstallMessageBoxPresenter() {}
} // namespace ce::detail
