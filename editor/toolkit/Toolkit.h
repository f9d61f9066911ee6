// The editor toolkit: everything a window built from layout data needs.
#pragma once

#include "Backend.h"
#include "DIBImages.h"
#include "Dial.h"
#include "Form.h"
#include "Labels.h"
#include "Layout.h"
#include "Resources.h"
#include "StringGrid.h"
#include "Timer.h"
