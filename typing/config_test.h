#pragma once
// ConfigTest: is a network trained for the trainer stored? Queries the store's volume for a
// file with "CORTEXA:Generation" 0, "CORTEXA:Id" 0 and "CORTEXA:SignApp" the trainer's
// signature. The store's own volume is queried (store::StoreDirectory()), not the
// executable's: on Linux the program and the store usually lie on different file systems.
// Runs on the local file system only (a short scan of the store folder).
namespace typing {

bool ConfigTest();

}  // namespace typing
