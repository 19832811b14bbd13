// Standard output as a stream of bytes. The C runtime of Windows writes a line feed to a stream
// in text mode as CR LF; a document that must be the same bytes on every host is written after
// the stream has been switched to binary mode. Elsewhere every stream already is one.
#pragma once

// Makes standard output pass every byte on as it is; false when the stream cannot be switched.
bool MakeStandardOutputBinary();
