#pragma once
// Resource ids of veduvuvu.exe (veduvuvu.rc), shared with the code that loads them. Plain
// #defines: the resource compiler reads this file too.

// The program's icon: the first icon group, so Explorer shows it too; the tray shows its
// small image.
#define VEDUVUVU_IDI_APPLICATION 1
