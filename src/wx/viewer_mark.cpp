// The mark by which the book tool knows this program for a viewer it may append a book to.

#include "support/viewer_mark.h"

VELLUMARK_PLACE_VIEWER_MARK;
