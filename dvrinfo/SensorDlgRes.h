// Resource ids of the sensor information dialog; shared by its resource script and its code.
#pragma once

#define IDD_SENSOR 5400
#define IDC_SENSOR_LIST 5401
#define IDC_SENSOR_BEEP 5402
#define IDC_SENSOR_CLEAR 5403
#define IDC_SENSOR_SAVE 5404
