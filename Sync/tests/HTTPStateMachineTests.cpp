#include "SyncTestSupport.h"
