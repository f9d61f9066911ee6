// Placeholder until the note buffer lands.
#include "NoteBuffer.h"

TNoteBuffer::TNoteBuffer() { Clear(); }
void TNoteBuffer::Clear() {}
void TNoteBuffer::AddNote(std::int32_t, std::int32_t) {}
void TNoteBuffer::RemoveNote(std::int32_t) {}
void TNoteBuffer::Sort() {}
void TNoteBuffer::SetOutputOrder(std::int32_t order) { OutputOrder = order; Sort(); }
