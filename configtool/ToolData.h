#pragma once
// The configuration tool's own operations on the clinic database.
