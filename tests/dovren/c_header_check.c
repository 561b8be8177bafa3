/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Compiled as C so the header stays valid C. */
#include "dovren.h"

int dovren_c_header_check(void) {
    DovrenAudioRegion region = {0.0, 1.0};
    DovrenController* controller = 0;
    (void)controller;
    return region.to > region.from ? DOVREN_SELECTION_STYLE_MONO : 0;
}
