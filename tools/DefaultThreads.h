// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The number of threads a batch converts with when the command line names none, for a machine
// of `cores` cores. Files written into one folder queue for that folder's lock: small pictures
// gain up to about twelve threads and lose a little beyond, large ones gain up to one thread
// per core (bench/batch_bench prints the curve). So: twelve threads, and one more for
// every 24 KiB of BMP that a file makes, judged from the headers of the first few MOE files
// among `inputs` (the command line's; for a folder, the MOE files directly in it), at most one
// per core. With none to judge by (a list of files to come), one per core.
unsigned DefaultThreads(const std::vector<std::string>& inputs, unsigned cores);
