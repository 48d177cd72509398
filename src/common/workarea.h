// The work area's bookkeeping.  Every reservation and every use of the free
// region goes through these, so that nothing is written past the 16 KB block
// and workRemaining never wraps below zero.
//
//   WorkRoom()      bytes that may be placed at app.workFree now: workRemaining,
//                   but never more than the block has left behind workFree,
//                   and 0 when there is no block.  Use it as the buffer size
//                   of every query or text read into the free region.
//   WorkTextRoom()  WorkRoom() as the SHORT buffer size of a text call
//                   (WinQueryDlgItemText): at most 0x7FFF.
//   WorkReserve(n)  keeps n bytes at workFree: advances workFree and lowers
//                   workRemaining by n.  When n is more than WorkRoom() it
//                   changes nothing and returns false.
//   WorkReset()     gives the whole block back (the backup does this):
//                   workFree = workBase, workRemaining = 0x4000.
//   WorkGiveBackFrom(pos)  gives back everything reserved from pos on, pos
//                   inside the block: workFree = pos.  Nothing outside it.
//   WorkAttach(base)  the main window's block of 0x4000 bytes (null when none
//                   could be had): workBase = workFree = base, and
//                   workRemaining = 0x4000, or 0 without a block.
//   WorkDetach()    the block is gone: every position null, nothing remains.
//
// Only the main thread calls them; the backup worker reads the directory
// text at workFree and writes nothing of the work area.
#pragma once

#include "platform/os2def.h"

ULONG WorkRoom();
SHORT WorkTextRoom();
bool WorkReserve(ULONG n);
void WorkReset();
void WorkGiveBackFrom(BYTE* pos);
void WorkAttach(BYTE* base);
void WorkDetach();
