#include "sample/schema.h"
