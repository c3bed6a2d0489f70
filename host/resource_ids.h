/* Identifiers and layout of the module's resources, shared by the resource script
 * (corvane_headphones.rc), the code that loads the resources and the program that draws the
 * panel's background bitmap. Plain #defines only: the resource compiler reads this file too.
 */
#ifndef CORVANE_RESOURCE_IDS_H
#define CORVANE_RESOURCE_IDS_H

/* The editor panel: a child dialog whose background is bitmap 205. */
#define CORVANE_IDD_PANEL 203
#define CORVANE_IDB_PANEL_BACKGROUND 205
/* The property page's frame: a captioned popup that the panel fills. */
#define CORVANE_IDD_PAGE_FRAME 30010

/* Items of the panel, each a button whose text is the widget's property script. */
#define CORVANE_IDC_ROOM 1000
#define CORVANE_IDC_GAIN 1001
#define CORVANE_IDC_BYPASS 1002

/* The panel's size and its items' rectangles in dialog units (x, y, width, height). The
 * background bitmap is drawn for these at base units of 6 x 13 pixels. */
#define CORVANE_PANEL_DLU_WIDTH 264
#define CORVANE_PANEL_DLU_HEIGHT 150
#define CORVANE_ROOM_DLU_X 84
#define CORVANE_ROOM_DLU_Y 90
#define CORVANE_ROOM_DLU_WIDTH 90
#define CORVANE_ROOM_DLU_HEIGHT 12
#define CORVANE_GAIN_DLU_X 84
#define CORVANE_GAIN_DLU_Y 114
#define CORVANE_GAIN_DLU_WIDTH 90
#define CORVANE_GAIN_DLU_HEIGHT 12
#define CORVANE_BYPASS_DLU_X 222
#define CORVANE_BYPASS_DLU_Y 118
#define CORVANE_BYPASS_DLU_WIDTH 40
#define CORVANE_BYPASS_DLU_HEIGHT 10

/* The frame dialog's template size in dialog units; it is resized to the panel when it opens. */
#define CORVANE_FRAME_DLU_WIDTH 279
#define CORVANE_FRAME_DLU_HEIGHT 160

#endif
