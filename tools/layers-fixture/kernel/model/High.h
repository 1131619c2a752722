#pragma once
// A model header, above the base.
