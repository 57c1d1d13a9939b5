# Libraries of the Debian packages that scripts/setup installs.
