"""Recorder simulator: python3 tools/dvrsim --help"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from dvrsim.cli import main  # noqa: E402

sys.exit(main())
