// SPDX-License-Identifier: GPL-3.0-or-later
#include "figure.h"

Figure::~Figure() = default;
