#include "Platform/DifferenceEngine/VDObject.h"
