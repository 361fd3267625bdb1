// The animation values that the scenes carry from one to the next.
#include "toolkit.h"

float g_rotX = 0.0f;
float g_rotY = 0.0f;
float g_rotZ = 0.0f;
double g_pulseTime = 0.0;
float g_pulse = 0.0f;
