#pragma once
// The drawings of the main toolbar's buttons, by command id.

#include "framework/core/Resources.h"

void AddToolbarIcons(fw::ResourceModule& module);
