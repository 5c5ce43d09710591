#pragma once
// The fuzz targets as plain functions: the libFuzzer programs of this folder
// call them, and the test suite calls them with generated inputs
// (tests/msgserver/FuzzInputTest.cpp). A broken invariant goes to
// Fuzz::Fail. Inputs: a flags byte, four bytes of seed for the choices, then
// the bytes a client sends.
#include <cstddef>
#include <cstdint>

// The frame cutter and the frame parsers. Flags bit 0: the length-prefixed
// layout (else fixed). The bytes go to a TMsgStream in pieces, each piece
// followed by every frame and skipped stretch taken with Next(), now and then
// by GiveUpIncomplete() or Clear(). Checked: frames + skipped + Pending() ==
// bytes appended; what is pending is shorter than the longest frame; every
// frame is cut alone the same way and parses (ParseFixed, ParsePrefixed)
// with Raw equal to it; giving up a frame makes progress; the parsers and
// ParseCallNotice take any piece.
int FuzzMsgStream(const uint8_t* data, size_t size);

// znmsgd's handling of what clients send (registration, routing, echoes,
// re-sends, giving up frames, dropping connections), in process: three
// connections (127.0.0.1, 10.0.0.2, 10.0.0.3) get the bytes in pieces, one at
// a time; between pieces the clients echo the SEND frames they got, the event
// loop runs (re-sends, stalled frames, log summaries), or a connection closes
// and another opens. Flags bit 0: the length-prefixed layout (else fixed);
// bit 1: the clients echo SEND frames. Checked: everything the server writes
// is whole frames of its layout; the counters agree; at the end no
// connection is left.
int FuzzMsgServer(const uint8_t* data, size_t size);
