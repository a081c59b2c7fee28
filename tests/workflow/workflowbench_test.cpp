#include "workflowbench.h"
