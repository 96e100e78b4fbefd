#pragma once
#include "Core/base/Base.h"
