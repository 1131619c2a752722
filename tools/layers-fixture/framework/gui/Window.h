#pragma once
// A header of the window layer.
