// What the library reads or sets once, on the thread that loads it.
#pragma once

// The decimal separator of the locale in force when the library was loaded; '.' when
// the locale has no single-byte one.
char LoadTimeDecimalSeparator();
